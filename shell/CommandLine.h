#pragma once
// The explorer's command line: an archive (or files) followed by at most one switch that runs one
// action on the archive without showing the window, after which the program quits with the
// action's verdict as its exit status (0 success, 1 warning or nothing done, 2 failure).
//
//   wintarn <archive> [/WT_EXTRACT | /WT_ADDFILES | /WT_TEST | /WT_FIX | /WT_UPDATEDATE]
//   wintarn <files...> /WT_DROP
//
// Switches are compared exactly (letter case included), are never the first parameter, and only
// the first one counts; the desktop's context-menu commands pass them after the file.

#include <QString>
#include <QStringList>
#include <functional>

class ExplorerServices;

namespace shell {

inline const QString SwitchExtract = QStringLiteral("/WT_EXTRACT");
inline const QString SwitchAddFiles = QStringLiteral("/WT_ADDFILES");
inline const QString SwitchTest = QStringLiteral("/WT_TEST");
inline const QString SwitchFix = QStringLiteral("/WT_FIX");
inline const QString SwitchUpdateDate = QStringLiteral("/WT_UPDATEDATE");
inline const QString SwitchDrop = QStringLiteral("/WT_DROP");

struct CommandLineRequest
{
    // The parameters without the switch; a first path that a shell split at blanks is joined
    // again (the pieces it took stay in the list behind it).
    QStringList Files;
    QString Action; // the switch that counts; empty when there is none
};

CommandLineRequest ParseCommandLine(const QStringList& parameters);

// The commands of the window an action runs, each giving its verdict, and how the window
// shows itself and ends the program.
struct CommandLineActions
{
    std::function<int()> AddFiles;   // the Add command
    std::function<int()> Test;       // Test Archive
    std::function<int()> Fix;        // Fix Archive, normal strength
    std::function<int()> UpdateDate; // Update Archive Date
    std::function<void()> ShowWindow;
    std::function<void()> HideWindow;
    std::function<void(int verdict)> Quit; // clears the busy state and quits with the verdict
};

// Opens what the parameters name and runs the switch's action. Without a switch, or when the
// archive named is empty, the window is shown on the archive and the program goes on.
void HandleCommandLine(ExplorerServices& services, const QStringList& parameters,
                       const CommandLineActions& actions);

// Extracts every entry of the open archive, with its folders, into a folder picked in the folder
// browser (starting at the archive's folder). Nothing happens when the list shows no item.
// Returns the verdict; 1 when nothing was extracted because nothing was picked.
int ExtractAllTo(ExplorerServices& services);

} // namespace shell
