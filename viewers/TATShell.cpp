/*
 * Reads, writes and removes one extension's association in the registry store's ClassesRoot, and
 * asks the desktop's FileTypes when the store has no key for the extension. setExtension runs
 * ReadAssociation, which normalises the extension, clears the properties and fills them from the
 * store or the desktop, recording in m_answeredByStore which one answered. Writing goes the other
 * way. Associate checks IsComplete, then WriteAssociation writes the keys from the public
 * properties, and only after that is the desktop side registered and notified.
 */
#include "viewers/TATShell.h"

#include "platform/Dialogs.h"
#include "platform/FileTypes.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeType>

using namespace Qt::StringLiterals;
using platform::FileTypes;
using platform::RegistryRoot;

namespace viewers {

namespace {

constexpr auto HKCR = RegistryRoot::ClassesRoot;

struct ShellCommand
{
    QString menuText;
    QString parameters;
};

// "menu|parameters," entries; text after the last comma is one more entry. An entry without a
// menu text would name the shell key itself, so it is skipped.
QList<ShellCommand> splitShellCommands(const QString& commands)
{
    QList<ShellCommand> result;
    // Empty parts are dropped, so the trailing comma adds nothing: "Print|/p,Edit|," gives Print
    // with /p and Edit with no parameters; an entry with no bar, or with nothing before it, is
    // skipped.
    for (const QString& entry : commands.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype bar = entry.indexOf(u'|');
        const QString menuText = bar < 0 ? QString() : entry.left(bar);
        if (menuText.isEmpty()) continue;
        result.append({menuText, entry.mid(bar + 1)});
    }
    return result;
}

// A program path as the first word of a command: quoted when it has blanks, so the first-word
// rule of ExtractProgramPath gives it back whole.
QString programInCommand(const QString& program)
{
    // Example: /opt/my app/run gains quotes; a path that is already quoted or has no blanks is
    // returned as is.
    if (program.contains(u' ') && !program.startsWith(u'"')) return u'"' + program + u'"';
    return program;
}

// Key names cannot hold the path separator; such an extension cannot be in the store.
bool usableKeyName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'\\');
}

// Shows the wait cursor for its lifetime, but only under a QGuiApplication, so it does nothing in
// a plain QCoreApplication.
class OverrideCursor
{
public:
    OverrideCursor()
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~OverrideCursor()
    {
        if (m_active) QGuiApplication::restoreOverrideCursor();
    }
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;

private:
    bool m_active;
};

// The icon at "file" with an index; a program file gives its own icon when it is this program.
QIcon extractIcon(const QString& path)
{
    if (path.isEmpty()) return {};
    const QString self = QCoreApplication::applicationFilePath();
    // Comparing canonical paths sees through links and relative forms of the same file.
    if (!self.isEmpty() &&
        QFileInfo(path).canonicalFilePath() == QFileInfo(self).canonicalFilePath()) {
        // The window icon is used only when the application has set one; otherwise the file's own
        // icon is looked up.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
            app != nullptr && !QGuiApplication::windowIcon().isNull())
            return QGuiApplication::windowIcon();
    }
    return FileTypes::iconFromLocation(path);
}

} // namespace

TATShell::TATShell() = default;

TATShell::TATShell(const platform::Registry& registry) : m_registry(registry) {}

void TATShell::setExtension(const QString& extension)
{
    m_extension = extension;
    ReadAssociation();
}

void TATShell::normaliseExtension()
{
    m_extension = m_extension.toLower();
    // Example: "TXT" becomes ".txt"; a name already holding a dot anywhere, such as "tar.gz", gets
    // none prepended, and an empty extension becomes ".".
    if (!m_extension.contains(u'.')) m_extension.prepend(u'.');
}

void TATShell::clearProperties()
{
    // ParamPos is not cleared, so it keeps its value across reads.
    KeyName.clear();
    IconPath.clear();
    PathToApp.clear();
    TypeName.clear();
    ShellCommands.clear();
    QuickView = false;
    ShowInNew = false;
}

QString TATShell::readExistingDefault(const QString& key) const
{
    // The store's read routines create missing keys; test first so looking never writes.
    if (!m_registry.valueExists(HKCR, key, QString())) return {};
    return m_registry.readDefault(HKCR, key);
}

bool TATShell::storeHasExtension() const
{
    // The name is checked before keyExists, so a backslash never reaches the store as a path.
    return usableKeyName(m_extension) && m_registry.keyExists(HKCR, m_extension);
}

QString TATShell::linkedTypeKey() const
{
    if (!storeHasExtension()) return {};
    const QString key = readExistingDefault(m_extension);
    return usableKeyName(key) && m_registry.keyExists(HKCR, key) ? key : QString();
}

bool TATShell::ReadAssociation()
{
    normaliseExtension();
    clearProperties();
    // Records whether the store answered; ListRegisteredExtensions relies on it to tell store
    // entries from desktop answers.
    m_answeredByStore = storeHasExtension();
    if (!m_answeredByStore) return readFromDesktop();

    // The link is read even when the type key is missing; the other properties then stay empty,
    // and the result is still true.
    KeyName = readExistingDefault(m_extension);
    ShowInNew = m_registry.keyExists(HKCR, m_extension + u"\\ShellNew"_s);
    if (usableKeyName(KeyName) && m_registry.keyExists(HKCR, KeyName)) {
        IconPath = readExistingDefault(KeyName + u"\\DefaultIcon"_s);
        PathToApp = ExtractProgramPath(readExistingDefault(KeyName + u"\\Shell\\Open\\Command"_s));
        TypeName = readExistingDefault(KeyName);
        QuickView = m_registry.keyExists(HKCR, KeyName + u"\\QuickView"_s);
        // Must follow PathToApp, because ReadShellCommands strips that path from each command.
        ShellCommands = ReadShellCommands();
    }
    return true;
}

bool TATShell::readFromDesktop()
{
    FileTypes& types = FileTypes::instance();
    const QString name = FileTypes::nameWithExtension(m_extension);
    const QMimeType type = types.mimeTypeFor(name);
    // isDefault marks the fallback type for unrecognised data, which is treated here as not known.
    if (!type.isValid() || type.isDefault()) return false;
    KeyName = type.name();
    TypeName = types.typeNameFor(name);
    // Uses the specific icon name when the theme has it, otherwise the generic one.
    IconPath = QIcon::hasThemeIcon(type.iconName()) ? type.iconName() : type.genericIconName();
    PathToApp = types.defaultApplication(type.name()).program;
    return true;
}

QString TATShell::ExtractProgramPath(const QString& command)
{
    // Windows-style commands: the program ends at the first ".EXE" that ends a word.
    const QString upper = command.toUpper();
    // Tries each .EXE in turn; one followed by another character, as in a.exe.bak, is skipped.
    for (qsizetype at = upper.indexOf(u".EXE"_s); at >= 0; at = upper.indexOf(u".EXE"_s, at + 1)) {
        const qsizetype end = at + 4;
        if (end < command.size() && command[end] != u' ' && command[end] != u'"') continue;
        // With fewer than two characters after it, the command comes back unchanged: app.exe alone
        // gives app.exe.
        if (command.size() - end < 2) return command;
        QString program = command.left(end);
        // Example: a quoted path ending in .exe, then a closing quote and %1, keeps everything
        // before the closing quote, and the opening quote is dropped here.
        if (program.startsWith(u'"')) program.remove(0, 1);
        return program;
    }
    // Here: the first word, or the quoted text at the start.
    const QString trimmed = command.trimmed();
    if (trimmed.startsWith(u'"')) {
        const qsizetype close = trimmed.indexOf(u'"', 1);
        return close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
    }
    const qsizetype blank = trimmed.indexOf(u' ');
    return blank < 0 ? trimmed : trimmed.left(blank);
}

QString TATShell::ReadShellCommands() const
{
    if (!usableKeyName(KeyName)) return {};
    const QString shell = KeyName + u"\\Shell"_s;
    QString result;
    for (const QString& name : m_registry.subKeys(HKCR, shell)) {
        // Open is skipped in any letter case, as its program is PathToApp.
        if (name.toUpper() == u"OPEN") continue;
        QString command = readExistingDefault(shell + u'\\' + name + u"\\command"_s);
        // Example: with PathToApp /usr/bin/ed, a Print command of the quoted path followed by -p
        // %1 leaves -p %1; after the placeholder is removed and the text trimmed, the entry is
        // Print|-p,.
        if (!PathToApp.isEmpty()) {
            if (command.startsWith(PathToApp))
                command.remove(0, PathToApp.size());
            else if (command.startsWith(u'"' + PathToApp + u'"'))
                command.remove(0, PathToApp.size() + 2);
        }
        if (const qsizetype placeholder = command.indexOf(u"%1"_s); placeholder >= 0)
            command.remove(placeholder, 2);
        // Trimmed at both ends: a trailing blank would grow by one at every write and read.
        result += name + u'|' + command.trimmed() + u',';
    }
    return result;
}

QString TATShell::GetAssociatedProgram()
{
    normaliseExtension();
    const QString key = linkedTypeKey();
    // Without a store link, the desktop's default program answers.
    if (key.isEmpty())
        return FileTypes::instance().defaultProgramFor(FileTypes::nameWithExtension(m_extension));
    const QString command = key + u"\\Shell\\Open\\Command"_s;
    // A missing command key gives an empty result rather than a read that would create the key.
    if (!m_registry.keyExists(HKCR, command)) return {};
    return ExtractProgramPath(readExistingDefault(command));
}

QString TATShell::GetTypeName()
{
    normaliseExtension();
    // Tried in order: the store's type key, the desktop's name, then the built name; for example,
    // .xyz gives XYZ File.
    if (const QString key = linkedTypeKey(); !key.isEmpty()) return readExistingDefault(key);
    const QString desktopName =
        FileTypes::instance().typeNameFor(FileTypes::nameWithExtension(m_extension));
    if (!desktopName.isEmpty()) return desktopName;
    const QString bare = m_extension.startsWith(u'.') ? m_extension.mid(1) : m_extension;
    return bare.toUpper() + u" File"_s;
}

QIcon TATShell::GetIcon()
{
    ReadAssociation();
    // Only the part before the first comma counts; an icon index after it is ignored.
    const QString location = IconPath.section(u',', 0, 0).trimmed();
    QIcon icon;
    if (!location.isEmpty() && QFileInfo(location).isFile())
        icon = extractIcon(location);
    else if (!location.isEmpty() && !location.contains(u'/') && !location.contains(u'\\'))
        icon = FileTypes::iconFromLocation(location); // a theme icon name
    if (icon.isNull()) icon = extractIcon(PathToApp);
    // The desktop's icon for the type stands in for the system's generic document icon.
    if (icon.isNull())
        icon = FileTypes::instance().iconFor(FileTypes::nameWithExtension(m_extension));
    return icon;
}

bool TATShell::IsComplete() const
{
    // An empty extension normalises to ".", which is refused here; the program must also exist as
    // a file.
    return !KeyName.isEmpty() && !m_extension.isEmpty() && !IconPath.isEmpty() &&
           !TypeName.isEmpty() && m_extension != u"." && QFileInfo(PathToApp).isFile();
}

void TATShell::Associate()
{
    normaliseExtension();
    if (!IsComplete()) return;
    if (!WriteAssociation()) return;
    // The desktop side is registered only after the store write has succeeded.
    FileTypes::instance().registerAssociation(desktopAssociation());
    NotifyAssociationsChanged();
}

platform::DesktopAssociation TATShell::desktopAssociation() const
{
    platform::DesktopAssociation association;
    association.extension = m_extension;
    association.keyName = KeyName;
    association.typeName = TypeName;
    association.program = PathToApp;
    association.iconPath = IconPath;
    association.showInNew = ShowInNew;
    for (const ShellCommand& command : splitShellCommands(ShellCommands))
        association.actions.append(
            {command.menuText, command.parameters, ParamPos == TParamPos::ppAfter});
    return association;
}

bool TATShell::WriteAssociation()
{
    normaliseExtension();
    // The program is checked before anything is written, so a failure leaves the store untouched.
    if (!QFileInfo(PathToApp).isFile()) {
        platform::Dialogs::message(platform::BoxKind::Plain,
                                   u"Error: Program not found: "_s + PathToApp);
        return false;
    }
    if (!usableKeyName(m_extension) || !usableKeyName(KeyName)) return false;
    m_registry.writeDefault(HKCR, m_extension, KeyName);
    if (ShowInNew) {
        // Nullfile gets an empty value under both the extension key and the type key.
        m_registry.writeString(HKCR, m_extension + u"\\ShellNew"_s, u"Nullfile"_s, QString());
        m_registry.writeString(HKCR, KeyName + u"\\ShellNew"_s, u"Nullfile"_s, QString());
    }
    m_registry.writeDefault(HKCR, KeyName, TypeName);
    m_registry.writeDefault(HKCR, KeyName + u"\\shell\\open\\command"_s,
                            programInCommand(PathToApp) + u" %1"_s);
    m_registry.writeDefault(HKCR, KeyName + u"\\DefaultIcon"_s, IconPath);
    if (QuickView) m_registry.writeDefault(HKCR, KeyName + u"\\QuickView"_s, u"*"_s);
    for (const ShellCommand& command : splitShellCommands(ShellCommands))
        WriteShellCommand(PathToApp, command.menuText, command.parameters);
    return true;
}

void TATShell::WriteShellCommand(const QString& program, const QString& menuText,
                                 const QString& parameters)
{
    if (!usableKeyName(KeyName) || !usableKeyName(menuText)) return;
    const QString app = programInCommand(program);
    QString command;
    // Example with program /usr/bin/ed and parameters -p: ppBefore gives /usr/bin/ed -p %1 and
    // ppAfter gives /usr/bin/ed %1 -p; empty parameters give /usr/bin/ed %1.
    if (parameters.isEmpty())
        command = app + u" %1"_s;
    else if (ParamPos == TParamPos::ppAfter)
        command = app + u" %1 "_s + parameters;
    else
        command = app + u' ' + parameters + u" %1"_s;
    m_registry.writeDefault(HKCR, KeyName + u"\\shell\\"_s + menuText + u"\\command"_s, command);
}

void TATShell::Unassociate(bool removeAll, bool notify)
{
    normaliseExtension();
    FileTypes& types = FileTypes::instance();
    // Only the link value is emptied, and the desktop registration is withdrawn with false where
    // the full removal below passes true; the type key stays.
    if (!removeAll) {
        if (usableKeyName(m_extension) && usableKeyName(KeyName) &&
            m_registry.keyExists(HKCR, KeyName)) {
            m_registry.writeDefault(HKCR, m_extension, QString());
            types.unregisterAssociation(desktopAssociation(), false);
        }
    } else if (storeHasExtension()) {
        // The linked key is read before the extension is deleted, since the deletion removes the
        // link.
        const QString key = readExistingDefault(m_extension);
        platform::DesktopAssociation association = desktopAssociation();
        association.keyName = key;
        if (usableKeyName(key) && m_registry.keyExists(HKCR, key))
            association.typeName = readExistingDefault(key);
        m_registry.deleteKey(HKCR, m_extension, true);
        // The type key is deleted only once the extension key is really gone.
        const bool extensionGone = !m_registry.keyExists(HKCR, m_extension);
        if (extensionGone && usableKeyName(key)) m_registry.deleteKey(HKCR, key, true);
        if (!key.isEmpty()) types.unregisterAssociation(association, true);
    }
    if (notify) NotifyAssociationsChanged();
}

QStringList TATShell::ListRegisteredExtensions()
{
    OverrideCursor hourglass;
    QStringList names;
    QString last;
    for (const QString& name : m_registry.subKeys(HKCR, QString())) {
        // Each subkey is read in full, which sets every property and m_answeredByStore.
        setExtension(name);
        last = name;
        // Only extensions the store itself describes: a type key such as "txtfile" would
        // otherwise be read through as ".txtfile".
        if (m_answeredByStore && !PathToApp.isEmpty() && !GetTypeName().isEmpty())
            names.append(name);
    }
    // The desktop's own types with a default application, as the system's class root would
    // list them; the store's own entry wins for an extension both know.
    QStringList desktopNames = FileTypes::instance().extensionsWithDefaultApplication();
    desktopNames.sort();
    for (const QString& extension : std::as_const(desktopNames)) {
        // The store's key wins: a desktop extension is listed only when the store has no key for
        // it.
        if (m_registry.keyExists(HKCR, extension)) continue;
        names.append(extension);
        last = extension;
    }
    // Leaves the properties describing the last name examined, which may be a desktop extension,
    // or a store key that was not listed.
    if (!last.isEmpty()) setExtension(last);
    names.sort(Qt::CaseInsensitive);
    return names;
}

void TATShell::NotifyAssociationsChanged()
{
    FileTypes::notifyDesktop();
}

} // namespace viewers
