#pragma once
// The shared icon list of file and folder icons (the desktop's theme icons), looked up from a
// name alone without touching the disk. Main thread only.

#include <QIcon>
#include <QString>

namespace SystemIcons {

inline constexpr unsigned FileAttributeDirectory = 0x10;
inline constexpr unsigned FileAttributeNormal = 0x80;

// Index into the shared list of the icon for `name` treated as a folder (FileAttributeDirectory)
// or a normal file; `open` asks for the opened variant of a folder.
int SysIconIndex(const QString& name, unsigned attributes, bool open);
QIcon icon(int index);

inline QIcon fileIcon(const QString& name)
{
    return icon(SysIconIndex(name, FileAttributeNormal, false));
}
inline QIcon folderIcon(bool open)
{
    return icon(SysIconIndex(QString(), FileAttributeDirectory, open));
}
// The closed folder, showing the open one when drawn selected.
QIcon folderIconWithOpenSelected();

} // namespace SystemIcons
