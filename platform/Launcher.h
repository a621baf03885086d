#pragma once
// Starting other programs: opening a file the way the desktop opens it (OpenWithShell) and
// running a command line to its end (RunAndWait).
//
// OpenWithShell starts a program file (an executable ELF file or "#!" script) directly and any
// other file with the desktop's default application for its type (the XDG defaults that
// FileTypes resolves, launched with the file in the application's Exec line; one that asks for a
// terminal runs in x-terminal-emulator, and counts as none when there is no terminal). It does
// not wait.
// Failures come back as the old shell's launch results (0..32) with their texts.

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

enum class ShowState { Normal, Minimized };

// Launch results: above 32 is success; these are the failures this platform can meet.
namespace LaunchResult {
inline constexpr int OutOfMemory = 8;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int BadFormat = 11;
inline constexpr int NoAssociation = 31;
inline constexpr int Started = 33;
} // namespace LaunchResult

// The message for a launch result from 0 to 32 (empty above 32).
QString LaunchErrorText(int result);

// Opens the file and returns the launch result, without any message. Arguments go to a program
// file started directly; a document is opened alone, as its application's Exec line says.
// An empty folder leaves the working folder to the started program's default (ours).
int ShellOpen(const QString& file, const QStringList& arguments, const QString& folder);

// As ShellOpen, with a parameter text split as a shell splits it. On failure shows the launch
// error text in an error box over `owner` and returns false. The show state is a wish a
// started program may ignore (the desktop has no general way to ask for a minimised start).
bool OpenWithShell(const QString& file, const QString& parameters, const QString& folder,
                   ShowState show, QWidget* owner = nullptr);
bool OpenWithShell(const QString& file, const QStringList& arguments, const QString& folder,
                   ShowState show, QWidget* owner = nullptr);

// Runs a command line (split as a shell splits it) in `folder` and waits for it to end while
// the windows keep repainting (a local event loop; the caller's busy state keeps commands out).
// Returns the exit code, 128 + the signal number when it was killed, or -1 after showing
// "Failed to execute program. " when it could not be started. Its output goes where ours goes.
int RunAndWait(const QString& commandLine, const QString& folder, ShowState show,
               QWidget* owner = nullptr);

// The arguments of a desktop application's Exec line for opening one file: %f %F %u %U become
// the file (as a path or a file URL), %% a percent sign, the other field codes go; the file is
// appended when the line names none of the four.
QStringList ExecArguments(const QString& exec, const QString& file);

} // namespace platform
