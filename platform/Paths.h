#pragma once
// Splitting and mending native paths ('/' between folders, "/" the only root).
//
// These work on the text alone and never touch the disk. A "folder part" keeps its trailing
// separator, so FolderPart(p) + FileNamePart(p) == p for every p; callers that want the folder
// as a name pass it through RemoveTrailingSeparator.

#include <QString>

namespace platform {

// Drops one trailing '/'; the root "/" is returned unchanged.
QString RemoveTrailingSeparator(const QString& path);

// The text up to and including the last '/'; empty when there is none.
QString FolderPart(const QString& path);

// The text after the last '/'.
QString FileNamePart(const QString& path);

// The file name's text from its last '.' on, dot included ("a.tar.gz" gives ".gz", ".profile"
// gives ".profile"); empty when the file name has no dot.
QString ExtensionPart(const QString& path);

// The path with its extension replaced by `extension` (which brings its own dot, or is empty to
// drop the extension); a name without an extension gets `extension` appended.
QString ChangeExtension(const QString& path, const QString& extension);

} // namespace platform
