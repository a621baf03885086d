/*
 * Writes and deletes the context-menu files two file managers read for an association's commands.
 * write builds one Dolphin service menu holding every command as a Desktop Action, then one Nemo
 * action file per command. The ids come from FileTypes::actionIdsFor, so the action groups and
 * Nemo file names line up index by index with association.actions. remove deletes the paths
 * serviceMenuPath and nemoActionPaths compute at that moment, so they are found only while the key
 * name and menu texts still give the same ids.
 */
#include "platform/FileManagerActions.h"

#include "platform/DesktopEntry.h"
#include "platform/FileTypes.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

const QString kDesktopEntry = u"Desktop Entry"_s;
const QString kNemoAction = u"Nemo Action"_s;

QString baseName(const DesktopAssociation& association)
{
    // "wintarn-mykey.desktop" becomes "wintarn-mykey", the base both Dolphin and Nemo file names
    // build on.
    QString id = FileTypes::desktopIdFor(association.keyName);
    id.chop(QStringLiteral(".desktop").size());
    return id;
}

bool writeServiceMenu(const DesktopAssociation& association, const QString& mimeType,
                      const QString& icon)
{
    DesktopEntry entry;
    entry.setValue(kDesktopEntry, u"Type"_s, u"Service"_s);
    entry.setList(kDesktopEntry, u"MimeType"_s, {mimeType});
    // actionIdsFor yields one id per action in order, so ids[i] below belongs to actions[i].
    const QStringList ids = FileTypes::actionIdsFor(association);
    entry.setList(kDesktopEntry, u"Actions"_s, ids);
    entry.setValue(kDesktopEntry, u"X-KDE-Submenu"_s,
                   DesktopEntry::escapeString(association.keyName));
    entry.setValue(kDesktopEntry, u"X-KDE-RequiredNumberOfUrls"_s, u"1"_s);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString group = u"Desktop Action "_s + ids[i];
        entry.setValue(group, u"Name"_s,
                       DesktopEntry::escapeString(association.actions[i].menuText));
        entry.setValue(group, u"Icon"_s, DesktopEntry::escapeString(icon));
        entry.setValue(group, u"Exec"_s,
                       FileTypes::actionExec(association.program, association.actions[i], u"%f"_s));
    }
    const QString path = FileManagerActions::serviceMenuPath(association);
    // The executable bits are added only after a successful save; a failure of either gives false.
    return entry.save(path) &&
           QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther);
}

bool writeNemoAction(const DesktopAssociation& association, qsizetype index,
                     const QString& mimeType, const QString& icon, const QString& path)
{
    DesktopEntry entry;
    // index is in range because nemoActionPaths has exactly one path per action.
    const QString& menuText = association.actions[index].menuText;
    entry.setValue(kNemoAction, u"Name"_s, DesktopEntry::escapeString(menuText));
    entry.setValue(kNemoAction, u"Comment"_s,
                   DesktopEntry::escapeString(menuText + u" ("_s + association.keyName + u')'));
    // Nemo's %F is the selected file's path (its %f is only the name to show); with
    // Quote=double a path with blanks stays one argument.
    entry.setValue(kNemoAction, u"Exec"_s,
                   FileTypes::actionExec(association.program, association.actions[index], u"%F"_s));
    entry.setValue(kNemoAction, u"Icon-Name"_s, DesktopEntry::escapeString(icon));
    entry.setValue(kNemoAction, u"Selection"_s, u"s"_s);
    entry.setList(kNemoAction, u"Mimetypes"_s, {mimeType});
    entry.setValue(kNemoAction, u"Quote"_s, u"double"_s);
    entry.setList(kNemoAction, u"Dependencies"_s,
                  {DesktopEntry::escapeString(association.program)});
    return entry.save(path);
}

bool removeIfThere(const QString& path)
{
    // A file that is not there counts as removed.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace

QString FileManagerActions::serviceMenuPath(const DesktopAssociation& association)
{
    return FileTypes::dataHome() + u"/kio/servicemenus/"_s + baseName(association) + u".desktop"_s;
}

QStringList FileManagerActions::nemoActionPaths(const DesktopAssociation& association)
{
    QStringList paths;
    const QString folder = FileTypes::dataHome() + u"/nemo/actions/"_s;
    for (const QString& id : FileTypes::actionIdsFor(association))
        paths.append(folder + baseName(association) + u'-' + id + u".nemo_action"_s);
    return paths;
}

bool FileManagerActions::write(const DesktopAssociation& association, const QString& mimeType,
                               const QString& icon)
{
    // With no commands nothing is written and the call succeeds.
    if (association.actions.isEmpty()) return true;
    bool ok = writeServiceMenu(association, mimeType, icon);
    const QStringList nemoPaths = nemoActionPaths(association);
    for (qsizetype i = 0; i < nemoPaths.size(); ++i)
        ok = writeNemoAction(association, i, mimeType, icon, nemoPaths[i]) && ok;
    return ok;
}

bool FileManagerActions::remove(const DesktopAssociation& association)
{
    bool ok = removeIfThere(serviceMenuPath(association));
    for (const QString& path : nemoActionPaths(association))
        ok = removeIfThere(path) && ok;
    return ok;
}

} // namespace platform
