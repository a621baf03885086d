#pragma once
// Splitting the names stored in an archive. Zip archives separate folders with '/', but some
// tools on the old desktop wrote '\', so both count as separators here.

#include <QString>

namespace StoredName {

// Index of the last separator, -1 when there is none.
qsizetype lastSeparator(const QString& name);
inline bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// The folder path up to and including the last separator; empty for a name without folder.
inline QString folderPart(const QString& name)
{
    return name.left(lastSeparator(name) + 1);
}
// The text after the last separator; empty for an entry that only stands for a folder.
inline QString namePart(const QString& name)
{
    return name.mid(lastSeparator(name) + 1);
}

} // namespace StoredName
