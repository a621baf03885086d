/*
 * Leaves the installation's traces outside the product's files. WriteRemovalLog puts the product's
 * values and its three file lists into unwizard.inf, as numbered File keys per section.
 * CreateShortcuts makes the group folder and one .desktop file per described entry, then WriteMenu
 * writes the merged menu and its .directory label, and the Link keys are added to the same log.
 * WriteUninstallEntry stores three values under the product's registry key, whose command runs the
 * remover that InstallRemover copies into place. MenuId ties the menu file, the label file and
 * each shortcut's category to one name per group.
 */
#include "installer/ProgramGroup.h"

#include "installer/InstallEngine.h"
#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using platform::BoxKind;
using platform::DesktopEntry;
using platform::Dialogs;
using platform::ProfileFile;
using platform::Registry;
using platform::RegistryRoot;

namespace ProgramGroup {

namespace {

QString Joined(const QString& folder, const QString& name)
{
    // Avoids a doubled slash: "/opt/" and "x" give "/opt/x", as do "/opt" and "x".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString ConfigHome()
{
    // Only an absolute value is used, since the XDG base-directory rules ignore relative ones; an
    // empty or relative value falls back to ~/.config.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    return config.startsWith(u'/') ? config : QDir::homePath() + QStringLiteral("/.config");
}

QString DataHome()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    return data.startsWith(u'/') ? data : QDir::homePath() + QStringLiteral("/.local/share");
}

void Walk(const QString& root, const QString& folder, QStringList& list)
{
    // NoSymLinks keeps linked folders out, so a loop of links cannot make the walk recurse without
    // end.
    const QFileInfoList children = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& child : children) {
        // A hidden folder is skipped together with everything below it.
        if (child.fileName().startsWith(u'.')) continue;
        // Recursing before appending puts children before their parent: "Accessories/Games" comes
        // before "Accessories".
        Walk(root, child.filePath(), list);
        list.append(QDir(root).relativeFilePath(child.filePath()));
    }
}

QString XmlText(QString text)
{
    // '&' is replaced first; otherwise the '&' of "&lt;" and "&gt;" would be escaped again.
    return text.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"));
}

// The desktop-file ID of a file below the programs folder.
QString DesktopFileId(const QString& programsFolder, const QString& file)
{
    // For example, ".../applications/Tools/Editor.desktop" gives the desktop-file ID
    // "Tools-Editor.desktop".
    return QDir(programsFolder).relativeFilePath(file).replace(u'/', u'-');
}

bool WriteMenu(const QString& group, const QStringList& ids)
{
    // The merged menu adds one submenu under Applications, labelled by the group's .directory file
    // and listing the shortcuts by desktop-file ID.
    QString menu =
        QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                       "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n");
    menu += QStringLiteral("    <Name>") + XmlText(group) + QStringLiteral("</Name>\n");
    menu += QStringLiteral("    <Directory>") + MenuId(group) +
            QStringLiteral(".directory</Directory>\n    <Include>\n");
    for (const QString& id : ids)
        menu += QStringLiteral("      <Filename>") + XmlText(id) + QStringLiteral("</Filename>\n");
    menu += QStringLiteral("    </Include>\n  </Menu>\n</Menu>\n");
    // The applications-merged folder may not exist yet; a failure here shows up when the file is
    // opened.
    QDir().mkpath(QFileInfo(MenuFile(group)).path());
    QSaveFile file(MenuFile(group));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(menu.toUtf8());
    // QSaveFile writes to a temporary file and replaces the menu only at commit, so a failed write
    // leaves any earlier menu whole and no label is written.
    if (!file.commit()) return false;

    DesktopEntry directory;
    directory.setValue(QStringLiteral("Desktop Entry"), QStringLiteral("Type"),
                       QStringLiteral("Directory"));
    directory.setValue(QStringLiteral("Desktop Entry"), QStringLiteral("Name"),
                       DesktopEntry::escapeString(group));
    directory.setValue(QStringLiteral("Desktop Entry"), QStringLiteral("Icon"),
                       QStringLiteral("folder"));
    return directory.save(DirectoryFile(group));
}

} // namespace

QStringList FillGroupList(const QString& programsFolder, const QString& progGroup)
{
    QStringList list;
    if (!programsFolder.isEmpty()) Walk(programsFolder, programsFolder, list);
    list.append(progGroup);
    return list;
}

QString MenuId(const QString& group)
{
    QString id = QStringLiteral("wintarn-");
    bool dash = false;
    for (const QChar c : group) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            // The endsWith test keeps a separator right after the "wintarn-" prefix from doubling
            // the dash. "My Tools 2.0" gives "wintarn-my-tools-2-0".
            if (dash && !id.endsWith(u'-')) id += u'-';
            id += c.toLower();
            dash = false;
        } else {
            // Anything but an ASCII letter or digit, including accented letters, counts as a
            // separator; trailing separators add nothing, since a dash is only written before the
            // next kept character.
            dash = true;
        }
    }
    // A group with no ASCII letters or digits, or an empty one, gives "wintarn-group".
    return id.endsWith(u'-') ? id + QStringLiteral("group") : id;
}

QString MenuFile(const QString& group)
{
    return ConfigHome() + QStringLiteral("/menus/applications-merged/") + MenuId(group) +
           QStringLiteral(".menu");
}

QString DirectoryFile(const QString& group)
{
    return DataHome() + QStringLiteral("/desktop-directories/") + MenuId(group) +
           QStringLiteral(".directory");
}

QString RemoverProgram(const QString& windowsFolder)
{
    return Joined(windowsFolder, QStringLiteral("unwizard"));
}

QString UninstallCommand(const QString& windowsFolder, const QString& destDir)
{
    // The folder is quoted only when it has to be, so a plain one reads as it always did.
    QString folder = destDir;
    // Quoting is needed for whitespace, quotes, apostrophes, backslashes, '$' and '`'. Backslashes
    // are doubled first so that the ones added for '"', '$' and '`' are not doubled again; an
    // apostrophe needs no escape inside double quotes. "/home/u/My App" becomes "\"/home/u/My
    // App\"".
    if (folder.contains(QRegularExpression(QStringLiteral("[\\s\"'\\\\$`]")))) {
        folder.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
        folder.replace(u'$', QLatin1String("\\$")).replace(u'`', QLatin1String("\\`"));
        folder = u'"' + folder + u'"';
    }
    return RemoverProgram(windowsFolder) + u' ' + folder;
}

QString RemovalLogPath(const QString& destDir)
{
    return Joined(destDir, QStringLiteral("unwizard.inf"));
}

bool InstallRemover(const TInstallEngine& engine)
{
    const QString source = Joined(engine.SetupFolder(), QStringLiteral("unwizard"));
    const QString target = RemoverProgram(engine.WindowsFolder());
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // A failure of mkpath shows up when the target is opened.
    QDir().mkpath(QFileInfo(target).path());
    // Another product's installation may be running this remover; it is replaced whole.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(in.readAll());
    if (!out.commit()) return false;
    // Mode 0755: the owner may read, write and run it; group and others may read and run it.
    return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                             QFile::ExeOther);
}

bool WriteUninstallEntry(const TInstallEngine& engine, QString* failed)
{
    const Registry registry;
    const QString key = TInstallEngine::UninstallKey(engine.Settings.Name);
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("DisplayName"), engine.Settings.Name},
        {QStringLiteral("UninstallString"),
         UninstallCommand(engine.WindowsFolder(), engine.Settings.DestDir)},
        {QStringLiteral("Path"), engine.Settings.DestDir}};
    // Writing stops at the first failing value; values written before it stay in the store.
    for (const auto& [name, value] : values) {
        if (!registry.writeString(RegistryRoot::LocalMachine, key, name, value)) {
            if (failed) *failed = name;
            return false;
        }
    }
    return true;
}

bool WriteRemovalLog(const TInstallEngine& engine)
{
    const TInstallSettings& s = engine.Settings;
    const QString log = RemovalLogPath(s.DestDir);
    const auto write = [&log](const char* section, const QString& key, const QString& value) {
        return ProfileFile::writeString(log, QLatin1String(section), key, value);
    };
    // The && chain stops at the first failed write, so later keys are not written and the lists
    // below are skipped.
    bool ok = write("Product", QStringLiteral("Name"), s.Name) &&
              write("Product", QStringLiteral("Version"), s.Version) &&
              write("Product", QStringLiteral("Vendor"), s.Vendor) &&
              write("Product", QStringLiteral("MainEXE"), s.MainEXE) &&
              write("Remove", QStringLiteral("Destination directory"), s.DestDir) &&
              write("Remove", QStringLiteral("Group Name"), s.ProgGroup) &&
              write("Remove", QStringLiteral("File count"), QString::number(engine.EntryCount));
    const struct
    {
        const char* section;
        // References to the settings' lists; keys run File0, File1 and on in each section, which
        // the remover reads back by their "File" prefix.
        const QStringList& files;
    } lists[] = {{"Installfiles", s.InstallFiles},
                 {"Windowsfiles", s.WindowsFiles},
                 {"Systemfiles", s.SystemFiles}};
    for (const auto& list : lists)
        for (qsizetype n = 0; ok && n < list.files.size(); ++n)
            ok = write(list.section, QStringLiteral("File") + QString::number(n), list.files[n]);
    return ok;
}

bool CreateLink(const QString& target, const QString& linkFile, const QString& description,
                const QString& group)
{
    const QFileInfo file(target);
    QString exec = DesktopEntry::quoteExecArgument(target);
    // A target that is not an executable regular file, or not yet there, is opened with xdg-open,
    // so a document starts in its default application.
    if (!(file.isFile() && file.isExecutable())) exec = QStringLiteral("xdg-open ") + exec;
    DesktopEntry entry;
    const QString g = QStringLiteral("Desktop Entry");
    entry.setValue(g, QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setValue(g, QStringLiteral("Name"), DesktopEntry::escapeString(description));
    // Exec is string-escaped on top of its argument quoting, as desktop-entry string values
    // require.
    entry.setValue(g, QStringLiteral("Exec"), DesktopEntry::escapeString(exec));
    entry.setValue(g, QStringLiteral("Terminal"), QStringLiteral("false"));
    // Listed only in its group, not again in a category menu.
    entry.setValue(g, QStringLiteral("Categories"), QStringLiteral("X-") + MenuId(group) + u';');
    return entry.save(linkFile);
}

QStringList CreateShortcuts(const TInstallEngine& engine)
{
    const TInstallSettings& s = engine.Settings;
    const QString folder = Joined(engine.ProgramsFolder(), s.ProgGroup);
    // The error is shown but the run goes on; the shortcuts then fail to save inside the missing
    // folder.
    if (!QDir().mkpath(folder))
        Dialogs::message(BoxKind::Error, QStringLiteral("Could not create directory ") + folder);
    QStringList links;
    QStringList ids;
    for (const QString& entry : s.InstallFiles) {
        const QString description = EntryField(entry, 2);
        // Entries without a description (field 2) get no shortcut.
        if (description.isEmpty()) continue;
        // Files are extracted without their stored folders, so that is where they are.
        const QString name = EntryField(entry, 1);
        const QString target = Joined(
            s.DestDir, name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1));
        const QString link =
            Joined(folder, QString(description).replace(u'/', u'-') + QStringLiteral(".desktop"));
        // The result is not checked: the link is listed and logged even when it could not be
        // saved.
        CreateLink(target, link, description, s.ProgGroup);
        links.append(link);
        ids.append(DesktopFileId(engine.ProgramsFolder(), link));
    }
    // The menu and its label are written even when no entry had a description; the result is not
    // checked.
    WriteMenu(s.ProgGroup, ids);
    const QString log = RemovalLogPath(s.DestDir);
    // Link0, Link1 and on, in shortcut order; the remover deletes those that are .desktop files
    // inside the programs folder.
    for (qsizetype n = 0; n < links.size(); ++n)
        ProfileFile::writeString(log, QStringLiteral("Remove"),
                                 QStringLiteral("Link") + QString::number(n), links[n]);
    return links;
}

} // namespace ProgramGroup
