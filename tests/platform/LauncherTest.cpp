/*
 * Tests the launcher functions. ShellOpen starts program files directly and opens documents with
 * the default application of their type. OpenWithShell shows the error text in a box, RunAndWait
 * runs a command line and returns its exit code, and ExecArguments and LaunchErrorText fill Exec
 * lines and map result codes to text. The fixture moves the XDG folders into a temporary directory
 * and installs a script, recorder, as the default text/plain application. The script writes what
 * it received to a file that recorded() waits for, and a recording dialog handler catches every
 * message box.
 */
#include "platform/Launcher.h"

#include "FileContents.h"
#include "QtPrinters.h"
#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"
#include "ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using platform::LaunchResult::AccessDenied;
using platform::LaunchResult::FileNotFound;
using platform::LaunchResult::NoAssociation;
using platform::LaunchResult::PathNotFound;
using platform::LaunchResult::Started;
using testsupport::ScopedEnvironment;

namespace {

QString temporaryTemplate()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + u"/launcher-XXXXXX"_s;
    QDir().mkpath(base);
    return base + u"/launcher-XXXXXX"_s;
}

// Adds the owner's execute bit to whatever permissions the new file already has.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    testsupport::writeFile(path, bytes);
    if (executable) QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

using testsupport::readFile;

// The desktop moved into a temp folder, with one application, "recorder", the default for
// plain text: it writes its arguments, one a line, into a file, so a test sees what was opened.
class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const auto set = [this](const char* name, const QByteArray& value) {
            m_environment.push_back(std::make_unique<ScopedEnvironment>(name, value));
        };
        set("XDG_DATA_HOME", path(u"data"_s).toUtf8());
        set("XDG_CONFIG_HOME", path(u"config"_s).toUtf8());
        set("XDG_CONFIG_DIRS", path(u"etc"_s).toUtf8());
        set("XDG_DATA_DIRS", "/usr/share");
        m_environment.push_back(
            std::make_unique<ScopedEnvironment>("XDG_CURRENT_DESKTOP", std::nullopt));
        // The script writes its arguments one per line, adds its working folder last, then renames
        // .args.tmp to .args, so a reader never sees half a file. It names the file after $0, so a
        // copy under another name writes a file of its own.
        writeFile(path(u"recorder"_s),
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                  "pwd >> \"$0.args.tmp\"; mv \"$0.args.tmp\" \"$0.args\"\n",
                  true);
        writeFile(path(u"data/applications/recorder.desktop"_s),
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" +
                      path(u"recorder"_s).toUtf8() + " --view %f\nMimeType=text/plain;\n");
        writeFile(path(u"config/mimeapps.list"_s),
                  "[Default Applications]\ntext/plain=recorder.desktop\n");
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // The arguments and working folder the recorder saw, once it has run.
    QStringList recorded(const QString& recorder)
    {
        const QString file = recorder + u".args"_s;
        // QTest::qWaitFor keeps serving events while it polls, for at most 10 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 10000));
        return QString::fromUtf8(readFile(file)).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir{temporaryTemplate()};
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
    // m_dialogs is declared before m_installed, so the handler exists before it is installed and
    // is destroyed after it.
    testsupport::RecordingDialogHandler m_dialogs;
    testsupport::ScopedDialogHandler m_installed{m_dialogs};
};

TEST(LaunchErrorText, CoversTheTableAndItsCatchAll)
{
    // Listed codes get their own text; 31 and the unlisted 1 get the catch-all text, and 33 gets
    // no text.
    const std::pair<int, QString> cases[] = {
        {0,
         u"System was out of memory, executable file was corrupt, or relocations were invalid."_s},
        {2, u"File was not found."_s},
        {3, u"Path was not found."_s},
        {11,
         u"Executable file was invalid. Either it was not a Windows application or there was an "
         "error in the .EXE image."_s},
        {21, u"Application requires Windows 32-bit extensions."_s},
        {31, u"An error occured while trying to execute the application."_s},
        {1, u"An error occured while trying to execute the application."_s},
        {33, QString()},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(platform::LaunchErrorText(result), text) << result;
}

TEST(ExecArguments, FillTheFieldCodes)
{
    const QString file = u"/tmp/a b.txt"_s;
    const QString url = u"file:///tmp/a%20b.txt"_s;
    // %f gives the path and %U gives a file URL with the blank as %20. With no field code, the
    // file is appended. %% becomes a single %, and %i and %c leave nothing. %F gives the one file,
    // and the quotes keep "/opt/my edit" as one word.
    const std::pair<QString, QStringList> cases[] = {
        {u"edit %f"_s, {u"edit"_s, file}},
        {u"edit --new %U"_s, {u"edit"_s, u"--new"_s, url}},
        {u"edit"_s, {u"edit"_s, file}}, // no field code: the file is appended
        {u"edit --file=%f 100%% %i %c"_s, {u"edit"_s, u"--file="_s + file, u"100%"_s}},
        {u"\"/opt/my edit\" %F"_s, {u"/opt/my edit"_s, file}},
    };
    for (const auto& [exec, arguments] : cases)
        EXPECT_EQ(platform::ExecArguments(exec, file), arguments) << exec.toStdString();
}

TEST_F(LauncherTest, OpensProgramsDirectlyAndDocumentsWithTheirApplication)
{
    writeFile(path(u"notes.txt"_s), "hello\n");
    // Executable, but neither an ELF image nor a script: a document of no known type.
    writeFile(path(u"data.xyzzy"_s), QByteArray("\x01\x02\x03", 3), true);
    QDir().mkpath(path(u"work"_s));

    // A program file gets the arguments and the working folder.
    ASSERT_EQ(platform::ShellOpen(path(u"recorder"_s), {u"one two"_s, u"x"_s}, path(u"work"_s)),
              Started);
    EXPECT_EQ(recorded(path(u"recorder"_s)), (QStringList{u"one two"_s, u"x"_s, path(u"work"_s)}));
    // Removing the file makes the next recorded() wait for a fresh run instead of reading this
    // one.
    QFile::remove(path(u"recorder.args"_s));

    // A document opens in the default application of its type, as its Exec line says.
    ASSERT_EQ(platform::ShellOpen(path(u"notes.txt"_s), {}, QString()), Started);
    const QStringList seen = recorded(path(u"recorder"_s));
    ASSERT_GE(seen.size(), 2);
    // The recorder also records its working folder, so only the first two lines are compared:
    // --view from Exec, then the file.
    EXPECT_EQ(seen.mid(0, 2), (QStringList{u"--view"_s, path(u"notes.txt"_s)}));

    // A missing file in an existing folder gives FileNotFound, and a missing folder gives
    // PathNotFound.
    const std::pair<QString, int> failures[] = {
        {path(u"missing.txt"_s), FileNotFound},
        {path(u"no/such/folder/missing.txt"_s), PathNotFound},
        {path(u"data.xyzzy"_s), NoAssociation},
    };
    for (const auto& [file, result] : failures)
        EXPECT_EQ(platform::ShellOpen(file, {}, QString()), result) << file.toStdString();
}

TEST_F(LauncherTest, TerminalApplicationsRunInATerminal)
{
    // Terminal=true and a bare "recorder" in Exec, which must be found on PATH as bin/recorder.
    writeFile(path(u"data/applications/recorder.desktop"_s),
              "[Desktop Entry]\nType=Application\nName=Recorder\nTerminal=true\nExec=recorder %f\n"
              "MimeType=text/plain;\n");
    writeFile(path(u"notes.txt"_s), "hello\n");
    const QByteArray systemPath = qgetenv("PATH");
    QDir().mkpath(path(u"bin"_s));
    QFile::copy(path(u"recorder"_s), path(u"bin/recorder"_s));
    {
        // No terminal emulator: the application cannot be used.
        const ScopedEnvironment bare("PATH", path(u"bin"_s).toUtf8());
        EXPECT_EQ(platform::ShellOpen(path(u"notes.txt"_s), {}, QString()), NoAssociation);
    }
    // A terminal emulator (here the recorder under its name) gets the command after "-e".
    const ScopedEnvironment withTerminal("PATH", path(u"bin"_s).toUtf8() + ':' + systemPath);
    // The copy records under its own name, so the terminal's arguments land in
    // bin/x-terminal-emulator.args.
    QFile::copy(path(u"recorder"_s), path(u"bin/x-terminal-emulator"_s));
    ASSERT_EQ(platform::ShellOpen(path(u"notes.txt"_s), {}, QString()), Started);
    EXPECT_EQ(recorded(path(u"bin/x-terminal-emulator"_s)).mid(0, 3),
              (QStringList{u"-e"_s, path(u"bin/recorder"_s), path(u"notes.txt"_s)}));
}

TEST_F(LauncherTest, OpenWithShellShowsTheLaunchErrorText)
{
    // A failed open returns false and shows exactly one error box with the text for the
    // missing-file code.
    EXPECT_FALSE(platform::OpenWithShell(path(u"missing.txt"_s), QString(), QString(),
                                         platform::ShowState::Normal));
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList{u"File was not found."_s});
    EXPECT_EQ(m_dialogs.boxes().front().kind, platform::BoxKind::Error);

    // A parameter text is split as a shell splits it.
    EXPECT_TRUE(platform::OpenWithShell(path(u"recorder"_s), u"\"a b\" c"_s, QString(),
                                        platform::ShowState::Normal));
    EXPECT_EQ(recorded(path(u"recorder"_s)).mid(0, 2), (QStringList{u"a b"_s, u"c"_s}));
}

TEST_F(LauncherTest, UnreadableFileIsAccessDenied)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    writeFile(path(u"secret.txt"_s), "x");
    // Only write permission is left, so a user other than root cannot read the file.
    QFile(path(u"secret.txt"_s)).setPermissions(QFile::WriteOwner);
    EXPECT_EQ(platform::ShellOpen(path(u"secret.txt"_s), {}, QString()), AccessDenied);
}

TEST_F(LauncherTest, RunAndWaitReturnsTheExitCodeOrMinusOne)
{
    QDir().mkpath(path(u"scan dir"_s));
    const QString line = u"sh -c \"pwd > out.txt; exit 3\""_s;
    // The command exits with 3 after writing pwd into out.txt, which must show the folder with the
    // blank as the working folder.
    EXPECT_EQ(platform::RunAndWait(line, path(u"scan dir"_s), platform::ShowState::Minimized), 3);
    EXPECT_EQ(readFile(path(u"scan dir/out.txt"_s)).trimmed(), path(u"scan dir"_s).toUtf8());
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());

    // The windows keep being served while the program runs.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // A timer every 10 ms over a 0.3 second run would tick about 30 times if events keep being
    // handled; more than 3 ticks shows the loop was not blocked.
    EXPECT_EQ(platform::RunAndWait(u"sleep 0.3"_s, QString(), platform::ShowState::Normal), 0);
    EXPECT_GT(ticks, 3);

    // A missing program and an empty command line both return -1, and each one shows one failure
    // box.
    for (const QString& bad : {path(u"no-such-scanner"_s) + u" -r ."_s, QString()}) {
        EXPECT_EQ(platform::RunAndWait(bad, QString(), platform::ShowState::Normal), -1);
    }
    EXPECT_EQ(m_dialogs.boxTexts(),
              (QStringList{u"Failed to execute program. "_s, u"Failed to execute program. "_s}));
}

} // namespace
