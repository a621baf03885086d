// The command line: which switch counts and how a split path is joined again (in process), and
// the whole program run as the desktop's context-menu commands run it: `wintarn` started as a
// process with the unattended dialog handler, its message boxes read from its error output.
// With --screenshot the program quits once the window has been shown, so a picture that exists
// afterwards tells "the window stayed", and its absence "the action ran without the window".

#include "shell/CommandLine.h"

#include "ExplorerFixture.h"
#include "FileContents.h"
#include "explorer/ExplorerSettings.h"
#include "platform/Registry.h"
#include "shell/EmptyArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;
using testsupport::ArchiveFile;

namespace {

// Twenty-two bytes: the four-byte zip end-of-central-directory signature and 18 zero bytes, an end
// record that counts no entries and has no comment. The tests below alter byte 10, the entry
// count, and byte 20, the comment length.
const QByteArray EmptyArchive = QByteArrayLiteral("PK\x05\x06") + QByteArray(18, '\0');

using testsupport::readFile;
using testsupport::writeFile;

struct ProgramRun
{
    // Stays -1 when the program times out or does not exit normally, a value no case expects.
    int exitCode = -1;
    QStringList boxes; // the texts the unattended handler answered, in order
    // Set from whether the --screenshot picture exists once the program has ended.
    bool windowShown = false;
};

// Each run() starts the built program as a separate process, so every case sees a fresh program.
class CommandLineTest : public ExplorerFixture
{
protected:
    CommandLineTest()
    {
        // The program has run here before: no first-run question.
        platform::Registry().writeString(platform::RegistryRoot::LocalMachine,
                                         ExplorerSettings::KeyFor(QStringLiteral(WINTARN_PROGRAM)),
                                         u"Current Version"_s, ProgramVersion);
    }

    // Starts the program offscreen in unattended mode, with --screenshot and the picture path
    // ahead of the given parameters. An empty folderAnswer leaves WINTARN_UNATTENDED_FOLDER unset,
    // which the extract test uses to cancel the folder pick.
    ProgramRun run(const QStringList& parameters, const QString& folderAnswer = QString())
    {
        const QString picture = path(u"window.png"_s);
        // Every run writes the same path, so a picture left from an earlier run would report a
        // window this run never showed.
        QFile::remove(picture);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"WINTARN_UNATTENDED"_s, u"1"_s);
        if (!folderAnswer.isEmpty())
            environment.insert(u"WINTARN_UNATTENDED_FOLDER"_s, folderAnswer);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(WINTARN_PROGRAM),
                      QStringList{u"--screenshot"_s, picture} + parameters);
        ProgramRun result;
        // After 60 seconds the process is killed and the test fails, with the result left at its
        // defaults.
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "wintarn did not end: " << parameters.join(u' ').toStdString();
            return result;
        }
        result.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        // Only lines beginning with the nine-character prefix "wintarn: " are boxes; mid(9) keeps
        // the text after it, and any other error output is ignored.
        for (const QString& line : QString::fromUtf8(program.readAllStandardError()).split(u'\n'))
            if (line.startsWith(u"wintarn: "_s)) result.boxes.append(line.mid(9));
        result.windowShown = QFileInfo::exists(picture);
        return result;
    }

    QString makeTwoFileArchive(const QString& name)
    {
        // The later stamp, 200102030405 on docs/b.txt, is the time the update-date test expects
        // the archive to take.
        return makeArchive(name, {{u"a.txt"_s, "alpha\n", u"199901011200"_s},
                                  {u"docs/b.txt"_s, "bravo\n", u"200102030405"_s}});
    }
};

TEST(CommandLineParse, OnlyTheFirstExactSwitchAfterTheFirstParameterCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString split = dir.filePath(u"My Files/a.zip"_s);
    writeFile(split, "x");
    const QString whole = dir.filePath(u"b.zip"_s);
    writeFile(whole, "x");
    const QString myPart = dir.filePath(u"My"_s);

    struct Case
    {
        QStringList parameters;
        QStringList files;
        QString action;
    };
    // From the rows: the first later parameter that exactly matches a switch becomes Action and
    // leaves Files, while later switches stay. When the first parameter is no existing file, it
    // and the following non-switch parameters are joined with spaces into the first entry and also
    // kept. For example, {My, Files/a.zip} gives {My Files/a.zip, Files/a.zip}, and {/WT_TEST,
    // b.zip} gives {/WT_TEST b.zip, b.zip} with no action.
    const Case cases[] = {
        {{whole, u"/WT_TEST"_s}, {whole}, u"/WT_TEST"_s},
        {{whole, u"/WT_TEST"_s, u"/WT_FIX"_s}, {whole, u"/WT_FIX"_s}, u"/WT_TEST"_s},
        {{whole, u"/wt_test"_s}, {whole, u"/wt_test"_s}, QString()},
        {{u"/WT_TEST"_s, whole}, {u"/WT_TEST "_s + whole, whole}, QString()},
        {{whole, u"c.txt"_s, u"/WT_DROP"_s}, {whole, u"c.txt"_s}, u"/WT_DROP"_s},
        // The pieces of a split path are joined in the first entry and also stay.
        {{myPart, u"Files/a.zip"_s, u"/WT_UPDATEDATE"_s},
         {split, u"Files/a.zip"_s},
         u"/WT_UPDATEDATE"_s},
        {{myPart, u"Nothing"_s}, {myPart + u" Nothing"_s, u"Nothing"_s}, QString()},
        {{}, {}, QString()},
    };
    for (const Case& c : cases) {
        const shell::CommandLineRequest request = shell::ParseCommandLine(c.parameters);
        EXPECT_EQ(request.Files, c.files) << c.parameters.join(u' ').toStdString();
        EXPECT_EQ(request.Action, c.action) << c.parameters.join(u' ').toStdString();
    }
}

TEST(EmptyArchiveTest, OnlyAnEndRecordWithoutEntriesCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray withComment = EmptyArchive;
    // The comment length becomes 10 and ten bytes follow, a 32-byte file whose comment matches;
    // one more byte below breaks the match.
    withComment[20] = 10;
    withComment += "0123456789";
    QByteArray counted = EmptyArchive;
    counted[10] = 1; // one entry in all
    QByteArray wrongComment = EmptyArchive;
    // Declares a three-byte comment whose bytes are absent.
    wrongComment[20] = 3;
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool empty;
    } cases[] = {
        {"empty archive", EmptyArchive, true},
        {"empty archive with a comment", withComment, true},
        {"longer than 32 bytes", withComment + "x", false},
        {"no bytes", QByteArray(), false},
        {"an entry counted", counted, false},
        {"comment length wrong", wrongComment, false},
        {"start of a local header", QByteArray("PK\x03\x04", 4) + QByteArray(26, 'x'), false},
        {"text", "twenty-two bytes long.", false},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.what) + u".zip"_s);
        writeFile(file, c.bytes);
        EXPECT_EQ(shell::IsEmptyArchive(file), c.empty) << c.what;
    }
    // A missing path and a directory both count as not an empty archive.
    EXPECT_FALSE(shell::IsEmptyArchive(dir.filePath(u"missing.zip"_s)));
    EXPECT_FALSE(shell::IsEmptyArchive(dir.path()));
}

// In process, on a window with an archive open: the question about the other archive named,
// each answer's road, and the action's verdict handed to Quit.
TEST_F(CommandLineTest, AnotherArchiveWhileOneIsOpenIsAskedAbout)
{
    const QString open = makeExampleArchive(u"open.zip"_s);
    const QString other = makeExampleArchive(u"other.zip"_s);
    TExploreForm& window = openArchive(open);
    QStringList calls;
    shell::CommandLineActions actions;
    actions.Test = [&] {
        calls << u"test "_s + QFileInfo(window.engine().ZipFileName()).fileName();
        return 1;
    };
    actions.ShowWindow = [&] { calls << u"show"_s; };
    actions.HideWindow = [&] { calls << u"hide"_s; };
    actions.Quit = [&](int verdict) { calls << u"quit "_s + QString::number(verdict); };

    struct Case
    {
        platform::BoxAnswer answer;
        QStringList calls;
        bool dropWindow; // Yes offers the archive for adding to the open one
    };
    const Case cases[] = {
        {platform::BoxAnswer::Cancel, {u"show"_s}, false},
        {platform::BoxAnswer::No, {u"hide"_s, u"test other.zip"_s, u"quit 1"_s}, false},
        {platform::BoxAnswer::Yes, {u"hide"_s, u"test open.zip"_s, u"quit 1"_s}, true},
    };
    for (const Case& c : cases) {
        // The No answer switches the window to other.zip, so each round reopens open.zip before
        // asking again.
        window.SetArchive(open);
        window.RefreshContents();
        calls.clear();
        // Counting dialogs beforehand shows whether this round opened the drop window.
        const qsizetype dialogsBefore = m_dialogs.dialogs().size();
        m_dialogs.answerBoxes({c.answer});
        shell::HandleCommandLine(window, {other, u"/WT_TEST"_s}, actions);
        ASSERT_FALSE(m_dialogs.boxes().isEmpty());
        EXPECT_EQ(m_dialogs.boxes().first().text,
                  u"Insert dropped archive \""_s + other + u"\" into \"open.zip\""_s);
        EXPECT_EQ(m_dialogs.boxes().first().buttons, platform::BoxButtons::YesNoCancel);
        EXPECT_EQ(calls, c.calls) << int(c.answer);
        EXPECT_EQ(m_dialogs.dialogs().size() > dialogsBefore, c.dropWindow) << int(c.answer);
        // A fresh handler each round keeps boxes().first() pointing at this round's question.
        m_dialogs = testsupport::RecordingDialogHandler();
    }
}

TEST_F(CommandLineTest, SwitchesAndWhatTheProgramShows)
{
    QDir().mkpath(path(u"My Files"_s));
    const QString archive = makeTwoFileArchive(u"My Files/a.zip"_s);
    const QString empty = path(u"empty.zip"_s);
    writeFile(empty, EmptyArchive);
    const QString arj = path(u"old.arj"_s);
    writeFile(arj, QByteArray("\x60\xEA\x01\x02\x03", 5) + "payload");
    const QString damaged = path(u"damaged.zip"_s);
    // Keeps the first 60 bytes of a valid archive and replaces the rest with 200 filler bytes, so
    // the file starts like a zip but cannot be read whole.
    writeFile(damaged, readFile(archive).left(60) + QByteArray(200, 'z'));
    // Small, starts like a zip archive, but is no empty archive: someone's data, never deleted.
    const QString small = path(u"small.zip"_s);
    const QByteArray smallBytes = QByteArray("PK\x03\x04", 4) + QByteArray(26, 'x');
    writeFile(small, smallBytes);
    const QString allOk = u"All files in the archive are OK."_s;

    struct Case
    {
        const char* what;
        QStringList parameters;
        int exitCode;
        bool windowShown;
        QStringList boxes; // empty: none expected
        bool someBox = false;
    };
    // From the rows: a counted switch whose action runs leaves no picture and exits 0, or 2 on
    // damaged input. A switch that is not counted, first or in lower case, just opens the window
    // without a box. The empty archive and the ARJ file leave the window after their box.
    const Case cases[] = {
        {"split path, test", {path(u"My"_s), u"Files/a.zip"_s, u"/WT_TEST"_s}, 0, false, {allOk}},
        {"switch first", {u"/WT_TEST"_s, archive}, 0, true, {}},
        {"switch in lower case", {archive, u"/wt_test"_s}, 0, true, {}},
        {"only the first switch", {archive, u"/WT_TEST"_s, u"/WT_FIX"_s}, 0, false, {allOk}},
        {"empty archive",
         {empty, u"/WT_TEST"_s},
         0,
         true,
         {u"The archive "_s + empty + u" contains no files."_s}},
        {"arj file", {arj}, 0, true, {u"WinTarn does not support \"ARJ\" files at this time."_s}},
        // The drop window (cancelled here) had the files; nothing more runs.
        {"files to drop", {arj, archive, u"/WT_DROP"_s}, 0, false, {}},
        {"damaged archive, test", {damaged, u"/WT_TEST"_s}, 2, false, {}, true},
        {"small file, test", {small, u"/WT_TEST"_s}, 2, false, {}, true},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.parameters);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(result.windowShown, c.windowShown) << c.what;
        // For failing runs only the presence of a box is checked, since its wording is not fixed
        // here.
        if (c.someBox)
            EXPECT_FALSE(result.boxes.isEmpty()) << c.what;
        else
            EXPECT_EQ(result.boxes, c.boxes) << c.what;
    }
    // After every run the empty and the small file still hold their original bytes.
    EXPECT_EQ(readFile(empty), EmptyArchive);
    EXPECT_EQ(readFile(small), smallBytes);
}

TEST_F(CommandLineTest, UpdateDateSetsTheArchiveTimeToItsNewestEntry)
{
    const QString archive = makeTwoFileArchive(u"dated.zip"_s);
    const ProgramRun result = run({archive, u"/WT_UPDATEDATE"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.windowShown);
    EXPECT_EQ(result.boxes,
              QStringList{u"Archives modified date is now the same as newest contained file."_s});
    // stat -c %Y prints the modification time in seconds since the epoch.
    QProcess stat;
    stat.start(u"stat"_s, {u"-c"_s, u"%Y"_s, archive});
    ASSERT_TRUE(stat.waitForFinished(10000));
    // Built in local time from docs/b.txt's stamp, the newer of the two entries.
    const QDateTime newest(QDate(2001, 2, 3), QTime(4, 5));
    EXPECT_EQ(stat.readAllStandardOutput().trimmed().toLongLong(), newest.toSecsSinceEpoch());

    // An archive whose date cannot be set reports the failure, not the new date.
    const QString folders = makeArchive(u"folders.zip"_s, {{u"only/"_s, {}}});
    // The archive holds only a folder entry; the run must exit with 2.
    const ProgramRun failed = run({folders, u"/WT_UPDATEDATE"_s});
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_FALSE(failed.boxes.contains(
        u"Archives modified date is now the same as newest contained file."_s));
}

TEST_F(CommandLineTest, FixRepairsAnArchiveWithoutItsDirectory)
{
    const QString archive = makeTwoFileArchive(u"broken.zip"_s);
    const QByteArray bytes = readFile(archive);
    // Finds the first central directory header. Cutting there leaves the local entries with no
    // directory and no end record.
    const qsizetype directory = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(directory, 0);
    writeFile(archive, bytes.left(directory));

    const ProgramRun result = run({archive, u"/WT_FIX"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.windowShown);
    // Opening it first reports the damage (the archive is listed before the action runs).
    ASSERT_FALSE(result.boxes.isEmpty());
    // The archive is listed before the action runs, so the corruption box comes first and the fix
    // report last.
    EXPECT_TRUE(result.boxes.first().startsWith(u"The archive file is corrupted."_s));
    EXPECT_EQ(result.boxes.last(), u"The specified Zip file has been fixed."_s);
    QProcess unzip;
    // unzip -tqq tests every entry quietly; exit code 0 means the repaired archive reads without
    // error.
    unzip.start(u"unzip"_s, {u"-tqq"_s, archive});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
    EXPECT_EQ(run({archive, u"/WT_TEST"_s}).boxes,
              QStringList{u"All files in the archive are OK."_s});
}

TEST_F(CommandLineTest, ExtractPutsEverythingIntoTheFolderPicked)
{
    const QString archive = makeTwoFileArchive(u"whole.zip"_s);
    const QString target = path(u"out"_s);
    QDir().mkpath(target);

    // With no folder answer the pick is cancelled, which gives exit code 1 and extracts nothing.
    const ProgramRun cancelled = run({archive, u"/WT_EXTRACT"_s});
    EXPECT_EQ(cancelled.exitCode, 1);
    EXPECT_FALSE(cancelled.windowShown);
    EXPECT_FALSE(QFileInfo::exists(target + u"/a.txt"_s));

    const ProgramRun result = run({archive, u"/WT_EXTRACT"_s}, target);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.windowShown);
    // The box records the dialog's title and the folder the handler answered.
    EXPECT_EQ(result.boxes, QStringList{u"[Select folder to extract all files to] "
                                        "Browse for Folder: "_s +
                                        target});
    // b.txt lands under docs/, so extraction keeps the archive's folder layout.
    EXPECT_EQ(readFile(target + u"/a.txt"_s), "alpha\n");
    EXPECT_EQ(readFile(target + u"/docs/b.txt"_s), "bravo\n");
}

} // namespace
