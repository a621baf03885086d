/*
 * Undoes an installation from its removal log unwizard.inf. After the person confirms, it deletes
 * the files of the log's three File lists from the destination, Windows and System folders, the
 * logged shortcuts, the group's empty folder, its menu and label files, the log itself, the
 * destination folders left empty and the uninstall key. Files that could not be deleted are
 * gathered and listed in the closing box; the result tells a missing log, a declined removal or a
 * removal.
 */
#include "installer/Remover.h"

#include "installer/InstallEngine.h"
#include "installer/InstallSettings.h"
#include "installer/ProgramGroup.h"
#include "platform/Dialogs.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using platform::Dialogs;
using platform::ProfileFile;

namespace Remover {

namespace {

QString FileNameOf(const QString& entry)
{
    const QString name = EntryField(entry, 1);
    // Only the file-name part counts, since the files were extracted without their stored folders.
    return name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
}

QStringList NumberedValues(const QString& log, const QString& section, const QString& prefix)
{
    QStringList values;
    for (const QString& key : ProfileFile::sectionKeys(log, section)) {
        bool number = false;
        // A key counts only when the prefix (any case) is followed by a number: "File0" and
        // "file12" do, "Files" and a bare "File" do not.
        if (key.startsWith(prefix, Qt::CaseInsensitive)) key.mid(prefix.size()).toUInt(&number);
        if (number) values.append(ProfileFile::readString(log, section, key));
    }
    return values;
}

bool Inside(const QString& path, const QString& folder)
{
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(folder);
    // The folder itself, or "/home/ab" against "/home/a", is not inside; an empty folder holds
    // nothing.
    return !base.isEmpty() && clean.startsWith(base + u'/');
}

// Removes a plain file or link (never what a link points at); true when it is gone.
bool RemoveFile(const QString& path, QStringList& failures)
{
    const QFileInfo info(path);
    // A dangling link reports exists() false but is still removed; a path that is not there counts
    // as gone.
    if (!info.exists() && !info.isSymLink()) return true;
    // A real folder is neither removed nor listed as a failure.
    if (info.isDir() && !info.isSymLink()) return false;
    if (QFile::remove(path)) return true;
    failures.append(path);
    return false;
}

// Removes `folder` and then its parents while they are empty, staying below the home folder.
void RemoveEmptyFolders(QString folder)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    // rmdir succeeds only on an empty folder, so the climb stops at the first folder that still
    // holds something, and never reaches the home folder itself.
    while (Inside(folder, home) && QDir().rmdir(folder))
        folder = QFileInfo(folder).path();
}

} // namespace

Result Run(const QString& destination)
{
    const QString folder = QDir::cleanPath(destination);
    const QString log = ProgramGroup::RemovalLogPath(folder);
    // The empty test is needed because an empty destination would give the log path
    // "/unwizard.inf".
    if (destination.isEmpty() || !QFileInfo(log).isFile()) {
        Dialogs::message(BoxKind::Error,
                         QStringLiteral("There is no installation to remove in ") + destination +
                             QStringLiteral(": its removal log unwizard.inf is missing."));
        return Result::NoLog;
    }
    const auto value = [&log](const char* section, const char* key) {
        return ProfileFile::readString(log, QLatin1String(section), QLatin1String(key));
    };
    const QString name = value("Product", "Name");
    const QString group = value("Remove", "Group Name");
    // Any answer but Yes removes nothing.
    if (Dialogs::message(BoxKind::Confirmation,
                         QStringLiteral("Remove ") + name + u' ' + value("Product", "Version") +
                             QStringLiteral(" from ") + folder +
                             QStringLiteral(", with its shortcuts and its uninstall entry?"),
                         BoxButtons::YesNo) != BoxAnswer::Yes)
        return Result::Declined;

    QStringList failures;
    const struct
    {
        const char* section;
        QString folder;
    } lists[] = {{"Installfiles", folder},
                 {"Windowsfiles", platform::SpecialFolders::windowsFolder()},
                 {"Systemfiles", platform::SpecialFolders::systemFolder()}};
    for (const auto& list : lists)
        for (const QString& entry :
             NumberedValues(log, QLatin1String(list.section), QStringLiteral("File"))) {
            const QString file = FileNameOf(entry);
            // An empty name, "." or ".." would name the folder itself or its parent, so such
            // entries are skipped.
            if (!file.isEmpty() && file != QLatin1String(".") && file != QLatin1String(".."))
                RemoveFile(list.folder + u'/' + file, failures);
        }

    const QString programs = platform::SpecialFolders::programsFolder();
    for (const QString& link :
         NumberedValues(log, QStringLiteral("Remove"), QStringLiteral("Link")))
        if (Inside(link, programs) && link.endsWith(QLatin1String(".desktop")))
            RemoveFile(link, failures);
    if (!group.isEmpty()) {
        // Cleaning a group such as "../x" leaves the programs folder, so only a group folder
        // inside it is tried, and only while empty.
        const QString groupFolder = QDir::cleanPath(programs + u'/' + group);
        if (Inside(groupFolder, programs)) RemoveEmptyFolders(groupFolder);
        for (const QString& file :
             {ProgramGroup::MenuFile(group), ProgramGroup::DirectoryFile(group)})
            if (RemoveFile(file, failures)) RemoveEmptyFolders(QFileInfo(file).path());
    }

    // The log goes before the destination, since it would keep that folder from being empty.
    RemoveFile(log, failures);
    // The destination and the folders made for it, as far as they are left empty.
    if (Inside(folder, QDir::homePath()))
        RemoveEmptyFolders(folder);
    else
        QDir().rmdir(folder);

    // The key comes from the log's product name and is deleted even when some files stayed.
    platform::Registry().deleteKey(platform::RegistryRoot::LocalMachine,
                                   TInstallEngine::UninstallKey(name), true);

    if (failures.isEmpty())
        Dialogs::message(BoxKind::Information, name + QStringLiteral(" was removed."));
    else
        Dialogs::message(BoxKind::Warning, name + QStringLiteral(" was removed, except for:\n") +
                                               failures.join(u'\n'));
    // Removed is returned even when some files stayed; they were listed in the warning.
    return Result::Removed;
}

} // namespace Remover
