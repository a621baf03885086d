// Extract end to end: archives made by Info-ZIP zip and 7-Zip, extracted through the window's
// Extract command into real folders and compared byte by byte, with modification times.

#include "OperationsFixture.h"
#include "explorer/TDetailListView.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using testsupport::ArchiveFile;

namespace {

const QDateTime Stamp1 = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8), Qt::UTC);
const QDateTime Stamp2 = QDateTime(QDate(2019, 11, 30), QTime(23, 58, 2), Qt::UTC);
const QDateTime Stamp3 = QDateTime(QDate(2010, 1, 2), QTime(3, 4, 6), Qt::UTC);

struct SourceFile
{
    QString name;
    QByteArray content;
    QDateTime modified;
};

QList<SourceFile> sourceFiles()
{
    QByteArray data;
    for (int i = 0; i < 70000; ++i)
        data += char(i * 7 % 251);
    return {{u"top.txt"_s, "top of the archive\n", Stamp1},
            {u"docs/readme.txt"_s, "read me\r\nsecond line\n", Stamp2},
            {u"docs/deep/data.bin"_s, data, Stamp3}};
}

class ExtractTest : public OperationsFixture
{
protected:
    // The source tree staged under "src", zipped by the chosen tool into the test folder.
    QString makeTree(const QString& archiveName, bool with7zz)
    {
        const QString source = path(u"src"_s);
        QDir(source).removeRecursively();
        for (const SourceFile& f : sourceFiles())
            writeFile(source + u'/' + f.name, f.content, f.modified);
        const QString archive = path(archiveName);
        QFile::remove(archive);
        if (with7zz)
            run(sevenZip(), {u"a"_s, u"-tzip"_s, u"-bd"_s, archive, u"top.txt"_s, u"docs"_s},
                source);
        else
            run(QStringLiteral(ZIP_PROGRAM), {u"-qr"_s, archive, u"top.txt"_s, u"docs"_s}, source);
        return archive;
    }

    void expectFile(const QString& file, const SourceFile& source)
    {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(readFile(file), source.content);
        EXPECT_EQ(QFileInfo(file).lastModified().toUTC(), source.modified);
    }
};

} // namespace

TEST_F(ExtractTest, AllMaskOrSelectedWithAndWithoutPathsFromZipAnd7Zip)
{
    const QList<SourceFile> files = sourceFiles();
    const SourceFile& top = files[0];
    const SourceFile& readme = files[1];
    const SourceFile& data = files[2];
    struct Case
    {
        const char* name;
        QString folderShown; // empty: the archive's top
        QStringList selected;
        ExtractRequest request;
        QList<std::pair<QString, const SourceFile*>> expected;
    };
    const QList<Case> cases{
        {"all, with paths",
         {},
         {},
         {.usePaths = true},
         {{u"docs/"_s, nullptr},
          {u"docs/deep/"_s, nullptr},
          {u"docs/deep/data.bin"_s, &data},
          {u"docs/readme.txt"_s, &readme},
          {u"top.txt"_s, &top}}},
        {"all, without paths",
         {},
         {},
         {},
         {{u"data.bin"_s, &data}, {u"readme.txt"_s, &readme}, {u"top.txt"_s, &top}}},
        {"a mask, with paths",
         {},
         {},
         {.mask = u"*.TXT"_s, .usePaths = true},
         {{u"docs/"_s, nullptr}, {u"docs/readme.txt"_s, &readme}, {u"top.txt"_s, &top}}},
        {"selected only: the file item, never the folder item",
         {},
         {u"top.txt"_s, u"docs"_s},
         {.selectedOnly = true, .usePaths = true},
         {{u"top.txt"_s, &top}}},
        {"selected only in a folder, with paths",
         u"docs"_s,
         {u"readme.txt"_s, u"deep"_s},
         {.selectedOnly = true, .usePaths = true},
         {{u"docs/"_s, nullptr}, {u"docs/readme.txt"_s, &readme}}},
        {"selected only, without paths",
         u"docs"_s,
         {u"readme.txt"_s},
         {.selectedOnly = true},
         {{u"readme.txt"_s, &readme}}},
    };
    for (bool with7zz : {false, true}) {
        const QString archive =
            makeTree(with7zz ? u"made-by-7zz.zip"_s : u"made-by-zip.zip"_s, with7zz);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(with7zz ? "7zz: " : "zip: ") + c.name);
            openArchive(archive);
            if (!c.folderShown.isEmpty()) showFolder(c.folderShown);
            selectItems(c.selected);
            const QString out = path(u"out"_s);
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            ExtractRequest request = c.request;
            request.destination = out;
            extract(request);
            QStringList expectedNames;
            for (const auto& [name, source] : c.expected)
                expectedNames << name;
            EXPECT_EQ(filesIn(out), expectedNames);
            for (const auto& [name, source] : c.expected)
                if (source != nullptr) expectFile(out + u'/' + name, *source);
            EXPECT_TRUE(m_dialogs.boxTexts().isEmpty())
                << m_dialogs.boxTexts().join(u'\n').toStdString();
            EXPECT_FALSE(form().Busy());
        }
    }
}

// An existing file is asked about; No keeps it and the rest goes on, Cancel stops the whole
// extraction with the abort text and writes nothing more.
TEST_F(ExtractTest, ReplaceQuestionYesNoCancel)
{
    const QString archive = makeArchive(
        u"replace.zip"_s, {{u"first.txt"_s, "new first"}, {u"second.txt"_s, "new second"}});
    struct Case
    {
        BoxAnswer answer;
        QByteArray first;       // first.txt afterwards (it held "old")
        QStringList files;      // what the folder holds afterwards
        QStringList extraBoxes; // shown after the question
    };
    const Case cases[] = {
        {BoxAnswer::Yes, "new first", {u"first.txt"_s, u"second.txt"_s}, {}},
        {BoxAnswer::No, "old", {u"first.txt"_s, u"second.txt"_s}, {}},
        {BoxAnswer::Cancel, "old", {u"first.txt"_s}, {u"The extracting operation was aborted."_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        const QString out = path(u"out"_s);
        QDir(out).removeRecursively();
        writeFile(out + u"/first.txt"_s, "old");
        openArchive(archive);
        m_dialogs = {};
        m_dialogs.answerBoxes({c.answer});
        extract({.destination = out});
        EXPECT_EQ(readFile(out + u"/first.txt"_s), c.first);
        EXPECT_EQ(filesIn(out), c.files);
        const QStringList expectedBoxes =
            QStringList{u"The file \"first.txt\" already exists. Do you want to replace this "
                        "file?"_s} +
            c.extraBoxes;
        EXPECT_EQ(m_dialogs.boxTexts(), expectedBoxes);
        EXPECT_FALSE(form().Busy());
        EXPECT_EQ(form().engine().Overwrite(), zowAsk);
    }
}

TEST_F(ExtractTest, OverwriteReplacesWithoutAsking)
{
    const QString archive = makeArchive(u"over.zip"_s, {{u"first.txt"_s, "new first"}});
    const QString out = path(u"out"_s);
    writeFile(out + u"/first.txt"_s, "old");
    openArchive(archive);
    extract({.destination = out, .overwrite = true});
    EXPECT_EQ(readFile(out + u"/first.txt"_s), "new first");
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
    EXPECT_EQ(form().engine().Overwrite(), zowAsk);
}

// one.txt is encrypted with "first", two.txt and two-b.txt with "second" (AES-256, by 7-Zip,
// which stores the second pair after one.txt in name order, "two-b.txt" first).
// Options > Password gives "first"; the query comes for the first entry it does not open.
TEST_F(ExtractTest, EntriesWithTwoPasswords)
{
    const QString source = path(u"aes"_s);
    writeFile(source + u"/one.txt"_s, "one secret");
    writeFile(source + u"/two.txt"_s, "two secret");
    writeFile(source + u"/two-b.txt"_s, "two-b secret");
    const QString archive = path(u"aes.zip"_s);
    run(sevenZip(),
        {u"a"_s, u"-tzip"_s, u"-bd"_s, u"-mem=AES256"_s, u"-pfirst"_s, archive, u"one.txt"_s},
        source);
    run(sevenZip(),
        {u"a"_s, u"-tzip"_s, u"-bd"_s, u"-mem=AES256"_s, u"-psecond"_s, archive, u"two.txt"_s,
         u"two-b.txt"_s},
        source);
    const QString skipped = u"Skipping \"%1\", invalid or no password to decrypt file."_s;
    const QString someSkipped = u"Some files were skipped while extracting."_s;

    struct Case
    {
        const char* name;
        QStringList answers; // typed and applied, one per query; "skip" / "skip all"
        QStringList files;
        QStringList queriedFor;
        QStringList boxes;
    };
    const QString first = u"two-b.txt"_s, second = u"two.txt"_s; // in archive order
    const Case cases[] = {
        // The password that opened one entry is tried on the next ones before asking.
        {"apply the second password", {u"second"_s}, {u"one.txt"_s, first, second}, {first}, {}},
        {"skip the first asked",
         {u"skip"_s, u"second"_s},
         {u"one.txt"_s, second},
         {first, second},
         {skipped.arg(first), someSkipped}},
        {"skip all",
         {u"skip all"_s},
         {u"one.txt"_s},
         {first},
         {skipped.arg(first), skipped.arg(second), someSkipped}},
        // A wrong answer is asked about once more, then the entry is skipped: no loop.
        {"a wrong password",
         {u"wrong"_s, u"wrong"_s, u"second"_s},
         {u"one.txt"_s, second},
         {first, first, second},
         {skipped.arg(first), someSkipped}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openArchive(archive);
        m_dialogs = {};
        m_dialogs.driveDialog([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(u"Edit1"_s)->setText(u"first"_s);
            return int(QDialog::Accepted);
        });
        form().Password1Click();
        ASSERT_EQ(form().engine().Password(), u"first"_s);

        const QString out = path(u"out"_s);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        queueExtract({.destination = out});
        QStringList queriedFor;
        for (const QString& answer : c.answers) {
            m_dialogs.driveDialog([&queriedFor, answer](QDialog& dialog) {
                const QString prompt = dialog.findChild<QLabel*>(u"prompt"_s)->text();
                queriedFor << prompt.section(u'"', 1, 1);
                if (answer == u"skip"_s) return int(QDialog::Rejected);
                if (answer == u"skip all"_s) return 2;
                dialog.findChild<QLineEdit*>(u"Edit1"_s)->setText(answer);
                return int(QDialog::Accepted);
            });
        }
        const qsizetype boxesBefore = m_dialogs.boxes().size();
        form().ExplorerButton2Click();
        EXPECT_EQ(filesIn(out), c.files);
        EXPECT_EQ(queriedFor, c.queriedFor);
        EXPECT_EQ(m_dialogs.boxTexts().mid(boxesBefore), c.boxes);
        for (const QString& name : c.files)
            EXPECT_EQ(readFile(out + u'/' + name), readFile(source + u'/' + name));
        EXPECT_FALSE(form().Busy());
    }
}

namespace {

// A small tmpfs mounted over a folder of the test for as long as it lives (root only; `ready`
// is false where mounting is not allowed).
struct TmpfsMount
{
    TmpfsMount(const QString& folder, const QString& options) : folder(folder)
    {
        QDir().mkpath(folder);
        ready = QProcess::execute(u"mount"_s,
                                  {u"-t"_s, u"tmpfs"_s, u"-o"_s, options, u"tmpfs"_s, folder}) == 0;
    }
    ~TmpfsMount()
    {
        if (ready) QProcess::execute(u"umount"_s, {folder});
    }
    QString folder;
    bool ready = false;
};

} // namespace

// Permission bits do not stop root, so the folder that cannot be written is a read-only mount;
// where mounting is not allowed (not root) the test is skipped.
TEST_F(ExtractTest, ReadOnlyOrFullDestinationSaysSoAndLeavesNoPartialFile)
{
    QByteArray noise(300 * 1024, Qt::Uninitialized);
    quint32 seed = 12345;
    for (char& byte : noise) {
        seed = seed * 1103515245 + 12345;
        byte = char(seed >> 24);
    }
    const QString archive =
        makeArchive(u"big.zip"_s, {{u"small.txt"_s, "small"}, {u"noise.bin"_s, noise}});
    struct Case
    {
        const char* name;
        QString options;
        QStringList left; // what the folder holds afterwards
        QStringList boxes;
    };
    const Case cases[] = {
        {"read-only",
         u"ro,size=1m"_s,
         {},
         {u"Skipping \"small.txt\", unable to open file."_s,
          u"Skipping \"noise.bin\", unable to open file."_s,
          u"Some files were skipped while extracting."_s}},
        // The disk fills up in noise.bin: the run stops there and the file is removed.
        {"full", u"size=128k"_s, {u"small.txt"_s}, {u"Disk full while extracting."_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TmpfsMount mount(path(u"mnt-%1"_s.arg(QString::fromLatin1(c.name))), c.options);
        if (!mount.ready) GTEST_SKIP() << "mounting a tmpfs needs root";
        openArchive(archive);
        m_dialogs = {};
        extract({.destination = mount.folder});
        EXPECT_EQ(filesIn(mount.folder), c.left);
        EXPECT_EQ(m_dialogs.boxTexts(), c.boxes);
        // The window is usable again: the next extraction works.
        EXPECT_FALSE(form().Busy());
        const QString out = path(u"after-%1"_s.arg(QString::fromLatin1(c.name)));
        QDir().mkpath(out);
        m_dialogs = {};
        extract({.destination = out});
        EXPECT_EQ(filesIn(out), (QStringList{u"noise.bin"_s, u"small.txt"_s}));
        EXPECT_EQ(readFile(out + u"/noise.bin"_s), noise);
    }
}

// Abort during a large entry: the gauge moved while it ran, the entry's file is removed and the
// window is idle again. The picture taken mid-run goes to WINTARN_SCREENSHOT_DIR when set.
TEST_F(ExtractTest, AbortDuringALargeEntryRemovesItsFile)
{
    const QString source = path(u"large"_s);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 9));
    {
        writeFile(source + u"/first.txt"_s, "first");
        QFile big(source + u"/large.bin"_s);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        for (int i = 0; i < 200; ++i)
            big.write(block);
    }
    const QString archive = path(u"large.zip"_s);
    run(QStringLiteral(ZIP_PROGRAM), {u"-q0"_s, archive, u"first.txt"_s, u"large.bin"_s}, source);
    openArchive(archive);
    form().engine().setUseTempFile(true); // Abort is offered while it is on
    form().resize(760, 420);
    form().show();

    const QString out = path(u"out"_s);
    QDir().mkpath(out);
    auto* gauge = control<QProgressBar>("ProgressGa");
    auto* status = control<QLabel>("StatusLb");
    auto* abortButton = control<QToolButton>("AbortBtn");
    int highestProgress = 0;
    bool clicked = false;
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        if (clicked || !form().Busy()) return;
        highestProgress = std::max(highestProgress, gauge->value());
        if (status->text() != u"Extracting \"large.bin\"."_s || gauge->value() < 40) return;
        clicked = true;
        const QPixmap picture = form().grab();
        EXPECT_FALSE(picture.isNull());
        const QString folder = qEnvironmentVariable("WINTARN_SCREENSHOT_DIR");
        if (!folder.isEmpty()) picture.save(folder + u"/explorer-extract-progress.png"_s, "PNG");
        EXPECT_TRUE(abortButton->isEnabled());
        abortButton->click();
    });
    watcher.start();
    queueExtract({.destination = out});
    m_dialogs.answerBoxes({BoxAnswer::Ok});
    form().ExplorerButton2Click();
    watcher.stop();

    EXPECT_TRUE(clicked) << "the extraction ended before the gauge reached 40 %";
    EXPECT_GE(highestProgress, 40);
    EXPECT_EQ(m_dialogs.boxTexts(),
              (QStringList{u"Are you sure you want to abort the current process?"_s,
                           u"The extracting operation was aborted."_s}));
    EXPECT_EQ(filesIn(out), QStringList{u"first.txt"_s});
    EXPECT_FALSE(form().Busy());
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_TRUE(form().findChild<QWidget*>(u"ExplorerButton2"_s)->isEnabled());
}
