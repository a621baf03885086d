#pragma once
// Files that arrive from outside (dropped, pasted, named on the command line): a zip archive
// among them is opened, other archive kinds are refused, anything else is offered for adding
// in the drop window.

#include <QString>
#include <QStringList>

class ExplorerServices;

namespace platform {
class Drives;
}

namespace operations {

// What the first five bytes of a file say it is.
enum ArchiveKind {
    akUnreadable = 0, // cannot be read, or shorter than five bytes
    akPlain = 1,
    akZip = 2,
    akZoo = 3,
    akArc = 4,
    akLzh = 5,
    akPak = 6,
    akArj = 7,
};

int GetArchiveType(const QString& FileName);

// Files: full paths. Honours and clears the window's ForceAdd. drives: where removable drives
// are told apart (nullptr: this machine's).
void AddDroppedFiles(ExplorerServices& services, const QStringList& Files,
                     const platform::Drives* drives = nullptr);

} // namespace operations
