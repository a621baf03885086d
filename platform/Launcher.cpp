/*
 * Turns a request to open a file into a started process and a launch result in the old shell's
 * numbering, where anything above 32 means started. ShellOpen checks the path first. It starts a
 * program file directly through startDetached. Any other file goes to openDocument, which looks up
 * the default application for the file's MIME type, expands its Exec line with ExecArguments and
 * wraps it in x-terminal-emulator when the entry asks for a terminal. OpenWithShell turns a
 * failing result into an error box through LaunchErrorText. RunAndWait is separate: it starts a
 * command line and runs a local event loop until the process finishes.
 */
#include "platform/Launcher.h"

#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "platform/FileTypes.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// What the shell says for each launch result it has a text for.
struct LaunchError
{
    // The launch result number this text belongs to; LaunchErrorText finds it by a linear search
    // of the table.
    int result;
    const char* text;
};
// Results without a row here, such as 1 or LaunchResult::NoAssociation (31), get the generic text
// in LaunchErrorText.
constexpr LaunchError LaunchErrors[] = {
    {0, "System was out of memory, executable file was corrupt, or relocations were invalid."},
    {2, "File was not found."},
    {3, "Path was not found."},
    {5, "Attempt was made to dynamically link to a task, or there was a sharing or "
        "network-protection error."},
    {6, "Library required separate data segments for each task."},
    {8, "There was insufficient memory to start the application."},
    {10, "Windows version was incorrect."},
    {11, "Executable file was invalid. Either it was not a Windows application or there was an "
         "error in the .EXE image."},
    {12, "Application was designed for a different operating system."},
    {13, "Application was designed for MS-DOS 4.0."},
    {14, "Type of executable file was unknown."},
    {15, "Attempt was made to load a real-mode application (developed for an earlier version of "
         "Windows)."},
    {16, "Attempt was made to load a second instance of an executable file containing multiple "
         "data segments that were not marked read-only."},
    {19, "Attempt was made to load a compressed executable file. The file must be decompressed "
         "before it can be loaded."},
    {20, "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this "
         "application was corrupt."},
    {21, "Application requires Windows 32-bit extensions."},
};

// A program file: executable for us, and an ELF image or a "#!" script. Other files with the
// executable bit (common in archives made on some systems) are documents.
bool isProgramFile(const QFileInfo& info)
{
    // These checks come first, so a missing file, a directory or a non-executable file is decided
    // without opening anything.
    if (!info.isFile() || !info.isExecutable()) return false;
    QFile file(info.absoluteFilePath());
    // An executable that cannot be opened is handled as a document, so openDocument decides what
    // happens to it.
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Four bytes are enough for the ELF check; a shorter file yields fewer bytes and matches only
    // when it begins with "#!".
    const QByteArray head = file.read(4);
    return head == "\x7f"
                   "ELF" ||
           head.startsWith("#!");
}

// The launch result for a process that could not be started, from the reason QProcess gives.
int startFailure(const QString& reason)
{
    // The checks run on QProcess's error text and the first pattern found decides, so a text
    // containing both "No such file" and "memory" gives FileNotFound.
    if (reason.contains(u"No such file"_s)) return LaunchResult::FileNotFound;
    if (reason.contains(u"Not a directory"_s)) return LaunchResult::PathNotFound;
    if (reason.contains(u"Permission denied"_s) || reason.contains(u"not permitted"_s))
        return LaunchResult::AccessDenied;
    if (reason.contains(u"Exec format"_s)) return LaunchResult::BadFormat;
    if (reason.contains(u"memory"_s)) return LaunchResult::OutOfMemory;
    // Result 1 has no row in LaunchErrors, so it shows the generic failure text.
    return 1;
}

// Starts the program without waiting for it and without keeping a handle to it. Returns Started
// (33), or a failure mapped from the error string.
int startDetached(const QString& program, const QStringList& arguments, const QString& folder)
{
    // A named folder that is not a directory fails before any start is tried; an empty folder
    // skips this check and leaves the working directory unset.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) return LaunchResult::PathNotFound;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // Standard input comes from the null device, so the detached child never reads our input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached()) return LaunchResult::Started;
    return startFailure(process.errorString());
}

// Launches the file's default application on this one file; the arguments that ShellOpen received
// are not passed on here.
int openDocument(const QFileInfo& info, const QString& folder)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    const DesktopApplication application = FileTypes::instance().defaultApplication(type.name());
    // A type with no default application gives NoAssociation (31).
    if (!application.isValid()) return LaunchResult::NoAssociation;
    QStringList arguments = ExecArguments(application.exec, info.absoluteFilePath());
    // An Exec line that splits into no words leaves no command to start.
    if (arguments.isEmpty()) return LaunchResult::NoAssociation;
    // A bare command name is resolved through PATH here, so a missing program gives FileNotFound
    // rather than a start failure; a name containing a slash is used as written.
    if (!arguments.front().contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(arguments.front());
        if (found.isEmpty()) return LaunchResult::FileNotFound;
        arguments.front() = found;
    }
    // A program that runs in a terminal gets one; without a terminal it could not show anything.
    const DesktopEntry entry = DesktopEntry::fromFile(application.desktopFile);
    if (entry.value(u"Desktop Entry"_s, u"Terminal"_s) == u"true") {
        const QString terminal = QStandardPaths::findExecutable(u"x-terminal-emulator"_s);
        if (terminal.isEmpty()) return LaunchResult::NoAssociation;
        // Example: Exec "vim %f" on /tmp/a.txt becomes x-terminal-emulator -e vim /tmp/a.txt, with
        // vim already replaced by the full path that findExecutable returned.
        arguments = QStringList{terminal, u"-e"_s} + arguments;
    }
    // The first word becomes the program and the remaining words become its arguments.
    const QString program = arguments.takeFirst();
    return startDetached(program, arguments, folder);
}

// Shows the result's text in an error box with only an OK button, parented to owner.
void showLaunchError(int result, QWidget* owner)
{
    Dialogs::message(BoxKind::Error, LaunchErrorText(result), BoxButtons::Ok, QString(), owner);
}

} // namespace

// Success values (above 32) have no text. Any other value, including a negative one, gets its
// table text or the generic one.
QString LaunchErrorText(int result)
{
    if (result > 32) return {};
    for (const LaunchError& error : LaunchErrors)
        if (error.result == result) return QString::fromLatin1(error.text);
    return u"An error occured while trying to execute the application."_s;
}

QStringList ExecArguments(const QString& exec, const QString& file)
{
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QStringList arguments;
    bool named = false;
    for (const QString& word : DesktopEntry::splitExec(exec)) {
        if (word == u"%f"_s || word == u"%F"_s || word == u"%u"_s || word == u"%U"_s) {
            // A lower-case f picks the plain path and u picks the URL, so %F and %U give the
            // single file just as %f and %u do.
            arguments << (word.at(1).toLower() == u'f' ? file : url);
            named = true;
            continue;
        }
        QString argument;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A lone % at the end of a word is kept literally.
            if (word.at(i) != u'%' || i + 1 == word.size()) {
                argument += word.at(i);
                continue;
            }
            const QChar code = word.at(++i);
            if (code == u'%') {
                argument += u'%';
            } else if (code == u'f' || code == u'F') {
                argument += file;
                named = true;
            } else if (code == u'u' || code == u'U') {
                argument += url;
                named = true;
            }
        }
        if (!argument.isEmpty()) arguments << argument;
    }
    // The file is appended when no code named it. An Exec line with no words stays empty, so
    // openDocument can report NoAssociation.
    if (!named && !arguments.isEmpty()) arguments << file;
    return arguments;
}

// Checks existence, then readability, then kind. Example: /missing/dir/x.txt gives PathNotFound
// (3) because its folder is not a directory, while /tmp/none.txt gives FileNotFound (2).
int ShellOpen(const QString& file, const QStringList& arguments, const QString& folder)
{
    const QFileInfo info(file);
    if (!info.exists()) {
        return QFileInfo(info.absolutePath()).isDir() ? LaunchResult::FileNotFound
                                                      : LaunchResult::PathNotFound;
    }
    // A directory skips the readability check and goes on to openDocument like any other
    // non-program file.
    if (!info.isDir() && !info.isReadable()) return LaunchResult::AccessDenied;
    if (isProgramFile(info)) return startDetached(info.absoluteFilePath(), arguments, folder);
    return openDocument(info, folder);
}

// Any result above 32 counts as success; every failure is shown to the user before false is
// returned.
bool OpenWithShell(const QString& file, const QStringList& arguments, const QString& folder,
                   ShowState, QWidget* owner)
{
    const int result = ShellOpen(file, arguments, folder);
    if (result > 32) return true;
    showLaunchError(result, owner);
    return false;
}

bool OpenWithShell(const QString& file, const QString& parameters, const QString& folder,
                   ShowState show, QWidget* owner)
{
    return OpenWithShell(file, QProcess::splitCommand(parameters), folder, show, owner);
}

// Unlike ShellOpen, the program is not resolved or checked beforehand; QProcess looks it up
// itself, and a failed start shows only through waitForStarted.
int RunAndWait(const QString& commandLine, const QString& folder, ShowState, QWidget* owner)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    QProcess process;
    if (!arguments.isEmpty()) {
        process.setProgram(arguments.takeFirst());
        process.setArguments(arguments);
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
    }
    // An empty command line leaves the program name empty and takes the same path as a start that
    // fails, returning -1.
    if (process.program().isEmpty() || !process.waitForStarted(-1)) {
        Dialogs::message(BoxKind::Error, u"Failed to execute program. "_s, BoxButtons::Ok,
                         QString(), owner);
        return -1;
    }
    QEventLoop loop;
    // The connection is made before the loop runs, so the finished signal, which arrives while the
    // loop processes events, is not missed.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // The loop is skipped for a process that has already stopped, since nothing would then quit
    // it.
    if (process.state() != QProcess::NotRunning) loop.exec();
    // A crash is reported as 128 plus exitCode, the way shells report a killed command.
    if (process.exitStatus() == QProcess::CrashExit) return 128 + process.exitCode();
    return process.exitCode();
}

} // namespace platform
