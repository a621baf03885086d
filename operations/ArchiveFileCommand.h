#pragma once
// The commands that act on the open archive's file: Copy Archive, Move Archive and Rename
// Archive.

#include <QString>

class ExplorerServices;

namespace operations {

// Copies (or moves) the open archive into a folder the person picks and shows the copy. A
// folder that already holds this very file (by name, link or "..") does nothing. When the
// person declines to replace an existing file there, the window still switches to it.
void CopyOrMoveArchive(ExplorerServices& services, bool Move);

// True when the file does not exist or the person agrees to replace it.
bool AskReplaceFile(ExplorerServices& services, const QString& FileName);

// Renames (or moves, when another folder is chosen) the open archive through the save dialog.
void RenameArchive(ExplorerServices& services);

} // namespace operations
