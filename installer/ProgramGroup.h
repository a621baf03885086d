#pragma once
// What the installer leaves besides the product's files: the program group (an XDG menu folder:
// a .directory file, a merged menu file and one .desktop shortcut per described file), the
// uninstall entry in the registry store and the removal log unwizard.inf in the destination.
//
// The group lies in the programs folder ($XDG_DATA_HOME/applications) as a sub-folder named after
// the group; a shortcut there, "<group>/<description>.desktop", has the desktop-file ID
// "<group>-<description>.desktop". The menu that shows the group as one submenu is
// $XDG_CONFIG_HOME/menus/applications-merged/<menu id>.menu with its label in
// $XDG_DATA_HOME/desktop-directories/<menu id>.directory (MenuId()).

#include <QString>
#include <QStringList>

class TInstallEngine;

namespace ProgramGroup {

// The group folders below `programsFolder`, deeper ones before their parent, siblings by name,
// as paths relative to it ("Accessories/Games"), hidden ones left out; then `progGroup`.
QStringList FillGroupList(const QString& programsFolder, const QString& progGroup);

// "wintarn-" and the group's letters and digits in lower case, other runs as one '-'.
QString MenuId(const QString& group);
QString MenuFile(const QString& group);
QString DirectoryFile(const QString& group);

// The remover the uninstall entry runs, and its command line for a destination.
QString RemoverProgram(const QString& windowsFolder);
QString UninstallCommand(const QString& windowsFolder, const QString& destDir);
QString RemovalLogPath(const QString& destDir);

// Copies the remover (the unwizard program beside the installer) to RemoverProgram(), so the
// uninstall entry's command runs; false when there is none to copy or it cannot be placed.
bool InstallRemover(const TInstallEngine& engine);

// The three values under the product's uninstall key; the failing value's name in `failed`.
bool WriteUninstallEntry(const TInstallEngine& engine, QString* failed = nullptr);
// The removal log without Link keys; false when the file cannot be written.
bool WriteRemovalLog(const TInstallEngine& engine);
// The group folder, the shortcuts, the menu and its label, then the Link keys of the log.
// Returns the shortcut files made, in order. Errors are shown; the other shortcuts follow.
QStringList CreateShortcuts(const TInstallEngine& engine);
// One shortcut: a desktop entry that starts `target` (a program) or opens it (any other file).
bool CreateLink(const QString& target, const QString& linkFile, const QString& description,
                const QString& group);

} // namespace ProgramGroup
