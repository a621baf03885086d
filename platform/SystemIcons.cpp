/*
 * Maps a file name and its attributes to an index into the icon list of platform::FileTypes, and
 * hands out icons by index.
 */
#include "platform/SystemIcons.h"

#include "platform/FileTypes.h"

namespace SystemIcons {

int SysIconIndex(const QString& name, unsigned attributes, bool open)
{
    auto& types = platform::FileTypes::instance();
    if (attributes & FileAttributeDirectory) return types.folderIconIndex(open);
    return types.iconIndexFor(name);
}

QIcon icon(int index)
{
    return platform::FileTypes::instance().icon(index);
}

QIcon folderIconWithOpenSelected()
{
    const QIcon closed = folderIcon(false);
    const QIcon open = folderIcon(true);
    QIcon combined;
    // Each size pairs the closed pixmap as Normal with the open one as Selected.
    for (int size : {16, 22, 24, 32, 48}) {
        combined.addPixmap(closed.pixmap(size), QIcon::Normal);
        combined.addPixmap(open.pixmap(size), QIcon::Selected);
    }
    return combined;
}

} // namespace SystemIcons
