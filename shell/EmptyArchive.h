#pragma once
// Whether a file is a zip archive with nothing in it: only an end record that lists no entries
// (22 bytes, plus its comment). The command line opens such a file as a new archive, ready for
// adding; any other small file, even one that starts like a zip archive, is someone's data and is
// opened (and its damage reported) like any other archive.

#include <QString>

namespace shell {

// The largest file that is looked at: an empty archive with a comment of up to ten characters.
inline constexpr qint64 EmptyArchiveMaxSize = 32;

bool IsEmptyArchive(const QString& FileName);

} // namespace shell
