#pragma once
// Files that arrive from outside (dropped, pasted, named on the command line): a zip archive
// among them is opened, other archive kinds are refused, anything else is offered for adding
// in the drop window (what a file is: shell/ArchiveType.h).

#include <QString>
#include <QStringList>

class ExplorerServices;

namespace platform {
class Drives;
}

namespace operations {

// Files: full paths. Honours and clears the window's ForceAdd. drives: where removable drives
// are told apart (nullptr: this machine's).
void AddDroppedFiles(ExplorerServices& services, const QStringList& Files,
                     const platform::Drives* drives = nullptr);

} // namespace operations
