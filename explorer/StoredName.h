#pragma once
// Splitting the names stored in an archive. The libraries deliver every name with '/' between
// folders, whatever tool made the entry (a '\' written by DOS tools is already a '/'), so '/'
// is the only separator: a '\' in a name made on Unix is part of that name.

#include <QString>

namespace StoredName {

// Index of the last separator, -1 when there is none.
qsizetype lastSeparator(const QString& name);
inline bool isSeparator(QChar c)
{
    return c == u'/';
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
