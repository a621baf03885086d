#pragma once
// One file extension's association: the type key it points to, the type's name and icon, the
// program of its "open" command and its further shell commands.
//
// The associations live in the registry store's ClassesRoot, laid out as the Windows class root:
//   <ext>                     (default) = <key>
//   <ext>\ShellNew            Nullfile  = ""         (only with ShowInNew)
//   <key>                     (default) = TypeName
//   <key>\ShellNew            Nullfile  = ""         (only with ShowInNew)
//   <key>\shell\open\command  (default) = PathToApp + " %1"
//   <key>\DefaultIcon         (default) = IconPath
//   <key>\QuickView           (default) = "*"        (only with QuickView)
//   <key>\shell\<menu>\command (default) = one per ShellCommands entry
// Extensions the store does not know are answered by the desktop (platform::FileTypes): its
// type name, default application and icon, so the file list shows the desktop's own names.
// Looking never writes: every existence test uses keyExists/valueExists, and values are read
// only under keys known to exist, because the store's read routines create missing keys.
//
// ShellCommands holds entries "menu text|parameters," (each entry ends with its comma).
// Every operation first normalises Extension: lower case, with a "." in front when it has none.
//
// Main thread only. No store handle is kept between calls, so each operation costs store
// transactions (GetTypeName about 60 us; assigning Extension about 0.5 ms, as an extension the
// store does not know also resolves its default application): a list of many files asks once
// per distinct extension and keeps the answers.

#include "platform/Registry.h"

#include <QIcon>
#include <QString>
#include <QStringList>

namespace platform {
struct DesktopAssociation;
}

namespace viewers {

enum class TParamPos { ppBefore, ppAfter };

class TATShell
{
public:
    // Uses the store at platform::Registry::defaultPath() (WINTARN_REGISTRY in tests).
    TATShell();
    explicit TATShell(const platform::Registry& registry);

    // --- Properties -------------------------------------------------------------------------
    QString IconPath; // "file" or "file,index"; a theme icon name is also accepted here
    bool ShowInNew = false;
    QString TypeName;
    QString PathToApp;
    QString KeyName;
    bool QuickView = false;
    QString ShellCommands;
    TParamPos ParamPos = TParamPos::ppBefore;

    // Assigning the extension stores it normalised and re-reads the whole association.
    const QString& Extension() const { return m_extension; }
    void setExtension(const QString& extension);

    // --- Reading (never creates keys) ---------------------------------------------------------
    // Fills every property from the store; for an extension the store does not know, from the
    // desktop (result true when the desktop knows its type; KeyName is then the MIME type name,
    // PathToApp the default application's program, IconPath the type's theme icon name).
    // False, with all properties cleared, when neither knows the extension.
    bool ReadAssociation();
    // The program path of a command line: up to ".EXE" for Windows-style commands that have
    // one followed by at least two characters, else the first token (quotes removed).
    static QString ExtractProgramPath(const QString& command);
    QString ReadShellCommands() const;
    // The program of the "open" command only, without touching the other properties.
    QString GetAssociatedProgram();
    // The type's display name; for an unknown extension "XYZ File" (extension upper-cased).
    QString GetTypeName();
    // Re-reads the association and makes its icon; null when no icon can be found.
    QIcon GetIcon();
    bool IsComplete() const;

    // --- Writing ------------------------------------------------------------------------------
    // When IsComplete: writes the store layout and the desktop side, then tells the desktop.
    void Associate();
    // Writes the store layout; a missing program shows "Error: Program not found: <path>"
    // (plain box) and writes nothing. Returns whether it wrote.
    bool WriteAssociation();
    void WriteShellCommand(const QString& program, const QString& menuText,
                           const QString& parameters);
    // removeAll false: empties <ext>'s link to the type (the type key stays).
    // removeAll true: deletes <ext> and the type key it named, with their subkeys.
    void Unassociate(bool removeAll, bool notify);

    // The store's extensions that have a type with an open command. Leaves the properties
    // describing the last key examined.
    QStringList ListRegisteredExtensions();

    // Tells the desktop that associations changed (update-desktop-database; failure ignored).
    static void NotifyAssociationsChanged();

private:
    void normaliseExtension();
    void clearProperties();
    bool readFromDesktop();
    bool storeHasExtension() const;
    // The type key <ext> links to, when both exist in the store; else empty.
    QString linkedTypeKey() const;
    // A value's text when it exists, without creating its key; else empty.
    QString readExistingDefault(const QString& key) const;
    platform::DesktopAssociation desktopAssociation() const;

    platform::Registry m_registry;
    QString m_extension;
    bool m_answeredByStore = false; // the last ReadAssociation found <ext> in the store
};

} // namespace viewers
