#pragma once
// An association's commands in the context menus of the file managers that read them from files:
//   Dolphin (KDE)    $XDG_DATA_HOME/kio/servicemenus/<id>.desktop, one service menu with a
//                    Desktop Action per command, in a sub-menu named after the key; executable,
//                    or KIO refuses to run it.
//   Nemo (Cinnamon)  $XDG_DATA_HOME/nemo/actions/<id>-<action>.nemo_action, one file per command.
// <id> is the association's desktop-file id without ".desktop". Both show for the type's files
// (the MIME type, and the types that inherit it) and pass one file, then the parameters on the
// side the command asks for. The application's own .desktop file is FileTypes' business.

#include <QString>
#include <QStringList>

namespace platform {

struct DesktopAssociation;

class FileManagerActions
{
public:
    static QString serviceMenuPath(const DesktopAssociation& association);
    static QStringList nemoActionPaths(const DesktopAssociation& association);

    // icon: what the entries show (a theme name or an image file). Nothing is written for an
    // association without commands. False when a file could not be written.
    static bool write(const DesktopAssociation& association, const QString& mimeType,
                      const QString& icon);
    // Removes the files write() made for these commands. False when one could not be removed.
    static bool remove(const DesktopAssociation& association);
};

} // namespace platform
