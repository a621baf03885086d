/*
 * Splits paths on their last '/' as plain text. fileNameStart gives the index just past that '/'
 * (0 when there is none), and extensionStart accepts a '.' only at or after that index, so a dot
 * in a folder name never counts as an extension.
 */
#include "platform/Paths.h"

namespace platform {

namespace {

const QChar separator = u'/';

qsizetype fileNameStart(const QString& path)
{
    return path.lastIndexOf(separator) + 1;
}

// Index of the extension's dot, or -1.
qsizetype extensionStart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // Example: in "/a.b/c" the last dot is at 2, before the name start at 5, so the path has no
    // extension.
    return dot >= fileNameStart(path) ? dot : -1;
}

} // namespace

QString RemoveTrailingSeparator(const QString& path)
{
    if (path.size() > 1 && path.endsWith(separator)) return path.left(path.size() - 1);
    return path;
}

QString FolderPart(const QString& path)
{
    return path.left(fileNameStart(path));
}

QString FileNamePart(const QString& path)
{
    return path.mid(fileNameStart(path));
}

QString ExtensionPart(const QString& path)
{
    const qsizetype dot = extensionStart(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString ChangeExtension(const QString& path, const QString& extension)
{
    const qsizetype dot = extensionStart(path);
    return (dot < 0 ? path : path.left(dot)) + extension;
}

} // namespace platform
