#pragma once
// Add: the person picks files (and options) in the Add Files dialog and they go into the open
// archive. AddSelectedFiles is the one road into the engine's Add that the drop handling uses too.

#include <QString>
#include <QStringList>
#include <functional>

class ExplorerServices;

namespace platform {
class Drives;
}

namespace operations {

class TAddFilesDialog;

inline const QString AddHelpTopic = QStringLiteral("hlp_Add");

// Add action as the engine takes it: 0 add (and replace), 1 freshen, 2 update (and add).
enum AddActionCode { AddAll = 0, AddFreshen = 1, AddUpdate = 2 };

struct AddSetup
{
    const platform::Drives* Drives = nullptr; // where removable drives are told apart
    // Runs once the dialog is made and preset, before it shows (tests and pictures use it).
    std::function<void(TAddFilesDialog&)> Prepared;
};

// Returns the verdict of the add: 0 success, 1 warning or nothing added, 2 failure.
int ExplorerButton4Click(ExplorerServices& services, const AddSetup& setup);

// Adds the named files and masks to the open archive with the engine's current options and
// lists the archive again unless the engine failed outright. Returns the verdict.
int AddSelectedFiles(ExplorerServices& services, const QStringList& Files, int Action);

// Appends "<folder>/<sub>/*.*" for every folder below Folder, deepest first (a folder's own
// line follows the lines of its sub-folders); Folder itself gets none. Hidden folders are left
// out, and a folder reached twice through symbolic links is listed once, so link loops end.
void AddSubfolderMasks(const QString& Folder, QStringList& List);

// The engine's compression level for a level of the Add dialog (best, normal, least, none) and
// the dialog's level for an engine level.
int CompressionForLevel(int level);
int LevelForCompression(int compression);

} // namespace operations
