#pragma once
// File types as the desktop sees them: MIME type, display name and icon from a file name alone,
// the default application of a type, and writing/removing our own association on the desktop.
//
// Name look-ups never touch the disk: the MIME type comes from the shared MIME database's glob
// patterns (QMimeDatabase, MatchExtension), and names and icons are cached per MIME type, so a
// list of 100,000 entries costs one glob match per name and one theme look-up per distinct type.
// Icons are handed out as indexes into one shared list (like the shell's system image list) so a
// model can keep an int per row; icon(index) gives the QIcon.
//
// The default application and the association files follow the XDG desktop conventions and read the
// XDG_* environment variables and files at every call (not cached), so what Associate has just
// written, or a test's temp folders, are seen at once. (GIO would resolve defaults too, but it
// fixes the XDG folders for the life of the process and refreshes its application index only
// through file monitors that need a running GLib main loop.) One default look-up reads the
// mimeapps.list files and mimeinfo.cache, about half a millisecond.
//
// Main thread only (icons are GUI objects); use after the QApplication exists.

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMimeDatabase>
#include <QString>
#include <QStringList>

namespace platform {

// An application installed on the desktop (a .desktop file).
struct DesktopApplication
{
    QString desktopId;   // "org.gnome.TextEditor.desktop"
    QString desktopFile; // absolute path of the file that defines it
    QString name;        // Name=
    QString exec;        // Exec= as written (field codes included)
    QString program;     // the program of Exec=, absolute when it could be found on PATH
    bool isValid() const { return !desktopId.isEmpty(); }
};

// One context-menu command of an association (a Desktop Action).
struct DesktopAction
{
    QString menuText;                 // shown as the action's Name=
    QString parameters;               // further arguments, split as a shell would
    bool parametersAfterFile = false; // "prog %f params" instead of "prog params %f"
};

// Everything the desktop side of one association needs. The desktop-file id is made from
// keyName, so the same keyName always names the same files.
struct DesktopAssociation
{
    QString extension; // ".zip" (with the dot, any case)
    QString keyName;   // the file type's key name, "Win Tarn Zip Explorer"
    QString typeName;  // display name, used when the extension needs a MIME type of its own
    QString program;   // absolute path of the program of the "open" command
    QString iconPath;  // icon location: image file path, theme name, or "file,index"
    QList<DesktopAction> actions;
    bool showInNew = false; // put an empty "<typeName><extension>" in the templates folder
};

class FileTypes
{
public:
    static FileTypes& instance();

    // --- From the name alone (no disk access) ---------------------------------------------
    // The MIME type of a file of this name; application/octet-stream when no pattern matches.
    QMimeType mimeTypeFor(const QString& fileName) const;
    // The desktop's display name of the name's type, first letter upper-cased
    // ("Plain text document"); empty when the desktop does not know the type
    // (octet-stream), so callers can build their own "XYZ File".
    QString typeNameFor(const QString& fileName);
    // Same for a bare extension (".txt" or "txt").
    QString typeNameForExtension(const QString& extension);

    // Index into the shared icon list of the icon for a file of this name (the type's theme
    // icon, then its generic icon, then a plain document icon). Never negative.
    int iconIndexFor(const QString& fileName);
    // Index of the folder icon; open gives the opened-folder variant where the theme has one.
    int folderIconIndex(bool open = false);
    // The icon at an index from the calls above; a null icon for an index never handed out.
    QIcon icon(int index) const;
    QIcon iconFor(const QString& fileName) { return icon(iconIndexFor(fileName)); }
    QIcon folderIcon(bool open = false) { return icon(folderIconIndex(open)); }
    // The icon for a MIME type (cached), never null when any theme has a generic icon.
    QIcon iconForMimeType(const QMimeType& type);

    // An icon from a location: an image file, an icon theme name, or a desktop file's Icon=.
    // Null when nothing can be made of it.
    static QIcon iconFromLocation(const QString& location);

    // Makes the icon theme usable: adds the XDG icon folders to the search path and picks
    // Adwaita when no desktop theme is set (offscreen and bare X sessions set none).
    // Called once by instance(); harmless to call again.
    static void setUpIconTheme();

    // --- Default applications (reads the XDG files at every call) ----------------------------
    // The desktop's default application for a MIME type: mimeapps.list defaults in XDG
    // precedence, then added associations, then mimeinfo.cache, then the same for the type's
    // parent types (octet-stream excluded). Invalid when there is none.
    DesktopApplication defaultApplication(const QString& mimeType) const;
    // The program of the default application for a file of this name; empty when none.
    QString defaultProgramFor(const QString& fileName) const;
    // Every extension (".txt") whose MIME type has a default application, in no set order.
    // One pass over the XDG files, for listings of all known types.
    QStringList extensionsWithDefaultApplication() const;
    // Reads one .desktop file; invalid when it is not an application or is hidden.
    static DesktopApplication readDesktopFile(const QString& path, const QString& desktopId);

    // --- Our own association on the desktop --------------------------------------------------
    // Writes $XDG_DATA_HOME/applications/<id>.desktop (MimeType, Exec, one Desktop Action per
    // command), makes it the default for the type in $XDG_CONFIG_HOME/mimeapps.list, puts the
    // commands into the file managers' context menus (FileManagerActions.h), gives an
    // extension the MIME database does not know a MIME type of its own (and updates the MIME
    // cache), and, with showInNew, an empty template (for zip, an archive with no entries).
    // Call notifyDesktop() afterwards.
    // False when a file could not be written.
    bool registerAssociation(const DesktopAssociation& association) const;
    // removeAll false: drops only the default in mimeapps.list (the application stays
    // installed). removeAll true: also removes the .desktop file, the context-menu files, our
    // MIME type and the template (only if it is still the empty file we made).
    bool unregisterAssociation(const DesktopAssociation& association, bool removeAll) const;
    // Tells the desktop that associations changed: update-desktop-database on the
    // applications folder when both exist. Failure is ignored; waits at most a few seconds.
    static void notifyDesktop();
    // The desktop-file id used for a key name ("wintarn-win-tarn-zip-explorer.desktop").
    static QString desktopIdFor(const QString& keyName);
    // One id per action, in order, made from its menu text ("extract-to"), unique.
    static QStringList actionIdsFor(const DesktopAssociation& association);
    // An action's Exec value: the program, its parameters on their side of the file's code.
    static QString actionExec(const QString& program, const DesktopAction& action,
                              const QString& fileCode);
    // A file name that has this extension (".txt" or "txt"), for the name-based calls.
    static QString nameWithExtension(const QString& extension);
    // The MIME type an association for this extension is registered under.
    QString mimeTypeForAssociation(const QString& extension) const;
    // Folders, from the environment at call time.
    static QString dataHome();           // $XDG_DATA_HOME or ~/.local/share
    static QString configHome();         // $XDG_CONFIG_HOME or ~/.config
    static QString applicationsFolder(); // dataHome()/applications
    static QString templatesFolder();    // XDG_TEMPLATES_DIR of user-dirs.dirs, or ~/Templates

private:
    FileTypes();
    int addIcon(const QString& cacheKey, const QIcon& icon);

    QMimeDatabase m_database;
    QList<QIcon> m_icons;                  // the shared icon list
    QHash<QString, int> m_iconIndexByType; // MIME name (or "folder"/"folder-open") -> index
    QHash<QString, QString> m_typeNameByMime;
};

} // namespace platform
