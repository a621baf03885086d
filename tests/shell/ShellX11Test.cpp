// Drag and drop and the clipboard between wintarn and other programs on a real X server (Xvfb
// with openbox): a drag with the mouse (xdotool) from wintarn's list into another program's
// window, a drag from another program onto the list, and the clipboard read and written by
// xclip, as file managers use it.

#include "ArchiveMaker.h"
#include "ExplorerProcess.h"
#include "X11Session.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(19);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs) return false;
        QThread::msleep(100);
    }
    return true;
}

class ShellX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        if (!m_x.start(&reason)) GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(m_dir.isValid());
        m_explorer.emplace(m_x, m_dir.path());
        m_archive = m_dir.filePath(u"drag.zip"_s);
        testsupport::ArchiveMaker(m_dir.filePath(u"work"_s))
            .make(m_archive, {{u"DATA.BIN"_s, m_data}});
        m_window = m_explorer->start(m_archive);
        ASSERT_FALSE(m_window.isEmpty());
        place(m_window, 0, 0);
    }
    void TearDown() override
    {
        for (QProcess* process : {&m_probe, &m_xclip}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
    }

    void place(const QString& window, int x, int y)
    {
        m_x.run(u"xdotool"_s,
                {u"windowmove"_s, u"--sync"_s, window, QString::number(x), QString::number(y)});
        QThread::msleep(200);
    }
    // Starts the other program ("target FOLDER" or "source FILE") right of wintarn's window.
    QString startProbe(const QString& mode, const QString& argument)
    {
        m_probe.setProcessEnvironment(m_x.environment());
        m_probe.start(QStringLiteral(DROP_PROBE_PROGRAM), {mode, argument});
        EXPECT_TRUE(m_probe.waitForStarted(10000));
        const QString window = m_x.waitForWindow(m_probe.processId(), u"^Drop Probe"_s);
        EXPECT_FALSE(window.isEmpty());
        place(window, 900, 100);
        EXPECT_TRUE(X11Session::waitUntilIdle(m_probe.processId()));
        return window;
    }
    QPoint centre(const QString& window) const { return m_x.geometry(window).center(); }

    // Selects every item of wintarn's list with the keyboard and returns the screen position of
    // the middle of the selected items, found where the picture of the list changed (the list
    // lies below the headers, 135 pixels down, and above the comment box and status bar).
    QPoint selectAllInList()
    {
        const QRect bounds = m_x.geometry(m_window);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QImage before = m_x.grabWindow(m_window);
            m_x.key(u"shift+Insert"_s);
            m_explorer->idle();
            QThread::msleep(150);
            const QImage after = m_x.grabWindow(m_window);
            QRect changed;
            for (int y = 135; y < after.height() - 75; ++y)
                for (int x = 215; x < after.width() - 20; ++x)
                    if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
            if (!changed.isEmpty()) return bounds.topLeft() + changed.center();
            m_x.key(u"Tab"_s); // the focus was elsewhere: on to the next pane
            m_explorer->idle();
        }
        return {};
    }
    // Presses the left button at `from`, moves in steps to `to` and lets go there (after
    // `beforeRelease`).
    void dragWithMouse(const QPoint& from, const QPoint& to,
                       const std::function<void()>& beforeRelease = {})
    {
        auto move = [&](const QPoint& at) {
            m_x.run(u"xdotool"_s,
                    {u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
            QThread::msleep(40);
        };
        move(from);
        m_x.run(u"xdotool"_s, {u"mousedown"_s, u"1"_s});
        constexpr int Steps = 25;
        for (int step = 1; step <= Steps; ++step)
            move(from + (to - from) * step / Steps);
        QThread::msleep(300);
        if (beforeRelease) beforeRelease();
        m_x.run(u"xdotool"_s, {u"mouseup"_s, u"1"_s});
    }
    QByteArray clipboard(const QString& format) const
    {
        return m_x.run(u"xclip"_s, {u"-o"_s, u"-selection"_s, u"clipboard"_s, u"-t"_s, format});
    }
    // Files in wintarn's private folders.
    QStringList privateFiles() const
    {
        QStringList files;
        QDirIterator found(m_dir.filePath(u"tmp"_s), QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            files << found.next();
        return files;
    }
    QStringList entries(const QString& archive) const
    {
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-Z1"_s, archive});
        unzip.waitForFinished(20000);
        return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    X11Session m_x;
    QTemporaryDir m_dir;
    std::optional<ExplorerProcess> m_explorer;
    QProcess m_probe;
    QProcess m_xclip;
    QString m_archive;
    QString m_window;
    const QByteArray m_data = randomBytes(300000);
};

} // namespace

// Nothing is extracted while the pointer moves; the other program is offered a move, and the
// file it takes at the drop is the entry, byte for byte.
TEST_F(ShellX11Test, ADragFromTheListLeavesTheFileInAnotherProgram)
{
    const QString dropped = m_dir.filePath(u"dropped"_s);
    QDir().mkpath(dropped);
    const QPoint row = selectAllInList();
    ASSERT_FALSE(row.isNull()) << "no item of the list was selected";
    const QString target = startProbe(u"target"_s, dropped);
    dragWithMouse(row, centre(target), [&] {
        EXPECT_TRUE(X11Session::waitUntilIdle(m_explorer->pid(), 300, 5000));
        EXPECT_EQ(privateFiles(), QStringList()) << "extracted before the drop";
    });
    const QString marker = dropped + u"/.dropped"_s;
    ASSERT_TRUE(waitFor([&] { return QFile::exists(marker); })) << "nothing was dropped";
    EXPECT_EQ(readAll(marker), "move\nDATA.BIN\n");
    EXPECT_EQ(privateFiles(), QStringList()) << "the file was moved out of the private folder";
    EXPECT_EQ(readAll(dropped + u"/DATA.BIN"_s), m_data);
    EXPECT_EQ(entries(m_archive), QStringList{u"DATA.BIN"_s}) << "a drag leaves the archive";
}

// A real file manager: PCManFM shows a folder (titled after it), the entry is dropped in its window
// and the file it moves there is the entry, byte for byte; the private folder is left empty.
// (PCManFM asks for the files as soon as the pointer is over its window, so they are extracted
// then.)
TEST_F(ShellX11Test, ADragFromTheListIntoAFileManagerMovesTheFileThere)
{
    const QString folder = m_dir.filePath(u"Dropped Here"_s);
    QDir().mkpath(folder);
    const QPoint row = selectAllInList();
    ASSERT_FALSE(row.isNull()) << "no item of the list was selected";
    // A file manager of its own: its settings, and its single-instance socket, in the sandbox.
    QProcessEnvironment environment = m_x.environment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString own = m_dir.filePath(u"fm-"_s + QString::fromLatin1(name));
        QDir().mkpath(own);
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(name), own);
    }
    m_probe.setProcessEnvironment(environment);
    m_probe.start(u"pcmanfm"_s, {folder});
    if (!m_probe.waitForStarted(10000)) GTEST_SKIP() << "pcmanfm is not installed";
    const QString window = m_x.waitForWindow(m_probe.processId(), u"^Dropped Here"_s);
    ASSERT_FALSE(window.isEmpty()) << "PCManFM shows no window";
    m_x.run(u"xdotool"_s, {u"windowsize"_s, u"--sync"_s, window, u"400"_s, u"400"_s});
    place(window, 820, 100);
    EXPECT_TRUE(X11Session::waitUntilIdle(m_probe.processId()));
    // PCManFM answers each position with "not yet" while it waits for the list of files it asked
    // for, and a drop on "not yet" is refused. The pointer rests over the window until it has the
    // list, then moves a little, as a person's hand does, so that its last answer takes the drop.
    const QPoint over = centre(window);
    dragWithMouse(row, over, [&] {
        EXPECT_TRUE(waitFor([&] { return !privateFiles().isEmpty(); }, 5000));
        for (const QPoint& nudge : {QPoint(3, 0), QPoint(0, 0)}) {
            m_explorer->idle();
            EXPECT_TRUE(X11Session::waitUntilIdle(m_probe.processId(), 300, 5000));
            const QPoint at = over + nudge;
            m_x.run(u"xdotool"_s,
                    {u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
        }
        m_explorer->idle();
        EXPECT_TRUE(X11Session::waitUntilIdle(m_probe.processId(), 300, 5000));
    });
    const QString file = folder + u"/DATA.BIN"_s;
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).size() == m_data.size(); }))
        << "PCManFM did not get the file";
    EXPECT_TRUE(waitFor([&] { return privateFiles().isEmpty(); })) << "the file was copied";
    EXPECT_EQ(readAll(file), m_data);
    EXPECT_EQ(entries(m_archive), QStringList{u"DATA.BIN"_s});
}

// A drag dropped back on wintarn's own tree, or cancelled with Escape over another program, asks
// no one for the files: nothing is extracted, dropped or added.
TEST_F(ShellX11Test, ADragBackOntoTheWindowOrCancelledExtractsNothing)
{
    const QString dropped = m_dir.filePath(u"dropped"_s);
    QDir().mkpath(dropped);
    const QPoint row = selectAllInList();
    ASSERT_FALSE(row.isNull()) << "no item of the list was selected";
    const QRect explorer = m_x.geometry(m_window);
    dragWithMouse(row, explorer.topLeft() + QPoint(100, explorer.height() / 2));
    m_explorer->idle();
    EXPECT_TRUE(m_x.waitForWindow(m_explorer->pid(), u"^Drag Drop Add"_s, 1500).isEmpty());

    const QString target = startProbe(u"target"_s, dropped);
    // (xdotool's key --clearmodifiers would let go of the button first.)
    dragWithMouse(row, centre(target), [&] { m_x.run(u"xdotool"_s, {u"key"_s, u"Escape"_s}); });
    m_explorer->idle();
    QThread::msleep(500);
    EXPECT_FALSE(QFile::exists(dropped + u"/.dropped"_s));
    EXPECT_EQ(privateFiles(), QStringList());
    EXPECT_EQ(entries(m_archive), QStringList{u"DATA.BIN"_s});
}

TEST_F(ShellX11Test, FilesDraggedFromAnotherProgramReachTheDropWindow)
{
    const QString file = m_dir.filePath(u"NEW.TXT"_s);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("new");
    out.close();
    const QString source = startProbe(u"source"_s, file);
    const QRect explorer = m_x.geometry(m_window);
    dragWithMouse(centre(source),
                  explorer.topLeft() + QPoint(explorer.width() * 2 / 3, explorer.height() / 2));
    const QString dropWindow = m_x.waitForWindow(m_explorer->pid(), u"^Drag Drop Add"_s);
    ASSERT_FALSE(dropWindow.isEmpty()) << "the drop window did not open";
    m_explorer->idle();
    m_x.key(u"Return"_s); // "Add"
    ASSERT_TRUE(waitFor([&] { return entries(m_archive).contains(u"NEW.TXT"_s); }));
}

TEST_F(ShellX11Test, CopyPutsTheExtractedFilesOnTheClipboard)
{
    ASSERT_FALSE(selectAllInList().isNull());
    m_x.key(u"alt+e"_s);
    m_explorer->idle();
    m_x.key(u"c"_s); // Edit > Copy
    m_explorer->idle();
    const QByteArray uris = clipboard(u"text/uri-list"_s);
    ASSERT_TRUE(uris.endsWith("/DATA.BIN\r\n")) << uris.constData();
    const QString file = QUrl::fromEncoded(uris.trimmed()).toLocalFile();
    EXPECT_EQ(readAll(file), m_data);
    EXPECT_EQ(clipboard(u"x-special/gnome-copied-files"_s),
              "copy\n" + QUrl::fromLocalFile(file).toEncoded());
}

// What file managers put on the clipboard, in either format, is pasted into the archive.
TEST_F(ShellX11Test, FilesPutOnTheClipboardByAnotherProgramArePasted)
{
    const std::pair<QString, QString> cases[] = {
        {u"x-special/gnome-copied-files"_s, u"GNOME.TXT"_s},
        {u"text/uri-list"_s, u"URIS.TXT"_s},
    };
    for (const auto& [format, name] : cases) {
        SCOPED_TRACE(format.toStdString());
        const QString file = m_dir.filePath(name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(name.toUtf8());
        out.close();
        const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
        m_xclip.setProcessEnvironment(m_x.environment());
        m_xclip.start(u"xclip"_s,
                      {u"-quiet"_s, u"-selection"_s, u"clipboard"_s, u"-t"_s, format, u"-i"_s});
        ASSERT_TRUE(m_xclip.waitForStarted(5000));
        m_xclip.write(format == u"text/uri-list"_s ? uri + "\r\n" : "copy\n" + uri);
        m_xclip.waitForBytesWritten(5000);
        m_xclip.closeWriteChannel();
        QThread::msleep(500);
        m_explorer->idle();
        m_x.key(u"alt+e"_s);
        m_explorer->idle();
        m_x.key(u"p"_s); // Edit > Paste
        ASSERT_FALSE(m_x.waitForWindow(m_explorer->pid(), u"^Drag Drop Add"_s).isEmpty());
        m_explorer->idle();
        m_x.key(u"Return"_s); // "Add"
        ASSERT_TRUE(waitFor([&] { return entries(m_archive).contains(name); }));
        m_explorer->idle();
        m_xclip.kill();
        m_xclip.waitForFinished(5000);
    }
}
