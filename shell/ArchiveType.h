#pragma once
// What kind of archive a file is, from its first five bytes (and, for a file those name no
// archive, whether it is the last volume of a split zip set, which starts with the set's data).
// The drop targets, paste, the command line and the add operations all ask this before they
// decide what to do with files.

#include <QString>

namespace shell {

enum ArchiveKind {
    akUnreadable = 0, // cannot be read, or shorter than five bytes
    akPlain = 1,      // not an archive
    akZip = 2,
    akZoo = 3,
    akArc = 4,
    akLzh = 5,
    akPak = 6,
    akArj = 7,
};

int GetArchiveType(const QString& FileName);

// "ZOO", "ARC", "LZH", "PAK" or "ARJ" for the kinds 3 to 7; empty for the others.
QString ArchiveKindName(int kind);

} // namespace shell
