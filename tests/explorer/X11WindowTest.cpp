// The explorer under a real X server and window manager: what the screen shows after opening a
// large archive, and the keyboard paths through folders and panes, driven with xdotool and
// checked in screen grabs taken with xwd.

#include "ExplorerProcess.h"
#include "X11Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// Writes an archive of empty entries with libzip (ZIP64 where the count needs it).
void writeArchive(const QString& path, const QStringList& names, const QString& comment = {})
{
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (const QString& name : names) {
        const QByteArray stored = name.toUtf8();
        if (stored.endsWith('/')) {
            zip_dir_add(archive, stored.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* empty = zip_source_buffer(archive, nullptr, 0, 0);
        ASSERT_GE(zip_file_add(archive, stored.constData(), empty, ZIP_FL_ENC_UTF_8), 0);
    }
    if (!comment.isEmpty()) {
        const QByteArray text = comment.toUtf8();
        zip_set_archive_comment(archive, text.constData(), zip_uint16_t(text.size()));
    }
    ASSERT_EQ(zip_close(archive), 0);
}

int colourCount(const QImage& picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

QString archiveComment(const QString& archive)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-z"_s, u"-qq"_s, archive});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput()).trimmed();
}

} // namespace

class X11WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        if (!m_x.start(&reason)) GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(m_dir.isValid());
        m_explorer.emplace(m_x, m_dir.path());
        // The pointer rests off the window, where it raises no tool tip.
        m_x.run(u"xdotool"_s, {u"mousemove"_s, u"1279"_s, u"1023"_s});
    }

    // Starts wintarn on `archive` and waits for its window (titled after the archive) to idle.
    QString startExplorer(const QString& archive) { return m_explorer->start(archive); }
    void idle() { m_explorer->idle(); }
    // The keys, then the window's picture once the program is idle again.
    QImage afterKeys(const QString& window, const QString& keys)
    {
        m_x.key(keys);
        idle();
        QThread::msleep(150);
        return m_x.grabWindow(window);
    }

    X11Session m_x;
    QTemporaryDir m_dir;
    std::optional<ExplorerProcess> m_explorer;
};

TEST_F(X11WindowTest, OpeningAHundredThousandEntriesRepaintsTheWindow)
{
    const QString small = m_dir.filePath(u"small.zip"_s);
    writeArchive(small, {u"A.TXT"_s, u"DOCS/B.TXT"_s, u"DOCS/SUB/C.TXT"_s});
    const QString big = m_dir.filePath(u"big.zip"_s);
    QStringList names{u"README.TXT"_s};
    for (int i = 0; i < 100000; ++i)
        names << u"BULK/entry%1.txt"_s.arg(i, 6, 10, QChar(u'0'));
    writeArchive(big, names);

    const QString window = startExplorer(small);
    ASSERT_FALSE(window.isEmpty());
    const QImage before = m_x.grabWindow(window);
    ASSERT_FALSE(before.isNull()) << "xwd gives no picture";

    m_x.key(u"F3"_s); // File > Open Archive
    ASSERT_FALSE(m_x.waitForWindow(m_explorer->pid(), u"^Open Archive"_s).isEmpty());
    m_x.type(big);
    m_x.key(u"Return"_s);
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    ASSERT_FALSE(m_x.waitForWindow(m_explorer->pid(), u"^Win Tarn - big.zip$"_s).isEmpty());
    ASSERT_TRUE(X11Session::waitUntilIdle(m_explorer->pid()));
    // What the screen shows during the second after the program went idle, untouched from
    // outside ...
    QElapsedTimer sinceIdle;
    sinceIdle.start();
    const qint64 idleAfterOpenMs = sinceOpen.elapsed();
    QList<std::pair<qint64, QImage>> grabs;
    while (sinceIdle.elapsed() < 900) {
        const QImage picture = m_x.grabWindow(window);
        grabs.append({sinceIdle.elapsed(), picture});
        QThread::msleep(50);
    }
    const QImage shown = grabs.last().second;
    // ... and what it shows once a resize there and back has made the window paint itself whole.
    const QRect bounds = m_x.geometry(window);
    const QString width = QString::number(bounds.width()),
                  height = QString::number(bounds.height());
    m_x.run(u"xdotool"_s,
            {u"windowsize"_s, u"--sync"_s, window, QString::number(bounds.width() + 40),
             QString::number(bounds.height() + 30)});
    idle();
    m_x.run(u"xdotool"_s, {u"windowsize"_s, u"--sync"_s, window, width, height});
    idle();
    QThread::msleep(300);
    const QImage repainted = m_x.grabWindow(window);

    for (const auto& [ms, picture] : grabs) {
        if (picture != repainted) continue;
        std::fprintf(stderr,
                     "the program was idle %lld ms after Return in the Open dialog (counting "
                     "400 ms of quiet); the window showed the new archive %lld ms after that\n",
                     static_cast<long long>(idleAfterOpenMs), static_cast<long long>(ms));
        break;
    }
    EXPECT_NE(shown, before) << "the window still shows the old archive";
    EXPECT_EQ(shown, repainted) << "the window was not repainted after the listing";
    // A later Open dialog is drawn too.
    m_x.key(u"F3"_s);
    const QString picker = m_x.waitForWindow(m_explorer->pid(), u"^Open Archive"_s);
    ASSERT_FALSE(picker.isEmpty());
    idle();
    EXPECT_GT(colourCount(m_x.grabWindow(picker)), 8) << "the dialog shows more than a blank";
    m_x.key(u"Escape"_s);
    if (shown != repainted) {
        shown.save(m_dir.filePath(u"shown.png"_s));
        repainted.save(m_dir.filePath(u"repainted.png"_s));
        m_dir.setAutoRemove(false);
        ADD_FAILURE() << "pictures kept in " << m_dir.path().toStdString();
    }
}

TEST_F(X11WindowTest, KeyboardOpensFoldersGoesUpAndTabsThroughThePanes)
{
    const QString archive = m_dir.filePath(u"keys.zip"_s);
    writeArchive(archive, {u"A.TXT"_s, u"DOCS/B.TXT"_s, u"DOCS/SUB/C.TXT"_s}, u"Old"_s);
    const QString window = startExplorer(archive);
    ASSERT_FALSE(window.isEmpty());
    const QImage inTree = m_x.grabWindow(window);

    // Tab: the focus moves from the tree to the list, past every tool button.
    const QImage inList = afterKeys(window, u"Tab"_s);
    EXPECT_NE(inList, inTree) << "the focused pane is marked";
    // Enter opens the folder item DOCS (the list's first item, which took the focus).
    const QImage inDocs = afterKeys(window, u"Return"_s);
    EXPECT_NE(inDocs, inList);
    // Backspace goes back up, the folder left becomes the current item; Enter opens it again.
    const QImage upOnce = afterKeys(window, u"BackSpace"_s);
    EXPECT_NE(upOnce, inDocs);
    EXPECT_EQ(afterKeys(window, u"Return"_s), inDocs);
    // Alt+Up goes up as Backspace does.
    EXPECT_EQ(afterKeys(window, u"alt+Up"_s), upOnce);

    // Tab from the list lands in the comment box: what is typed there becomes the comment when
    // the window closes.
    m_x.key(u"Tab"_s);
    m_x.key(u"ctrl+a"_s);
    m_x.type(u"Typed"_s);
    m_x.key(u"alt+F4"_s);
    ASSERT_TRUE(m_explorer->process().waitForFinished(20000));
    EXPECT_EQ(archiveComment(archive), u"Typed"_s);
}
