#pragma once
// Copying and moving an archive file as a whole.
//
// A copy is written to a temporary file beside the target, synced and then renamed over the
// target, so a failure (a full disk, a read error) leaves an existing target as it was and no
// partial file. A move within one file system is a rename; across file systems it is a copy
// followed by removing the source once the copy is on disk.

#include <QString>

namespace operations {

// Both names name one file (same device and inode): through a link, "..", or letter case.
bool SameFile(const QString& First, const QString& Second);

// Empty on success, else the error text: "Could not open <Source>", "Could not create
// <Target>" or "Could not copy <Source> to <Target>".
QString CopyArchiveFile(const QString& Source, const QString& Target);

// Empty on success, else the error text of CopyArchiveFile. The source is removed only after
// the target is complete on disk.
QString MoveArchiveFile(const QString& Source, const QString& Target);

} // namespace operations
