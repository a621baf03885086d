#pragma once
// The desktop's trash (the freedesktop.org trash): a file moved there can be restored from the
// file manager.

#include <QString>

namespace platform {

// Moves the file into the trash of its file system: the home trash ($XDG_DATA_HOME/Trash) when
// it lies on the same file system, else the top folder's ".Trash/<uid>" (when that is a proper
// shared trash) or ".Trash-<uid>". Writes the info file first (never over another one), then
// renames the file into the trash. False, with the file left where it was, when no trash takes
// it.
bool MoveToTrash(const QString& file);

} // namespace platform
