/*
 * Carries out the commands that copy, move or rename the open archive's file. ArchiveFileCopy does
 * the file work, and SameFile refuses a target that is the archive itself. Each command names the
 * resulting archive through SetArchive and calls RefreshContents, so the window moves to the new
 * file on success. A failed rename goes back to the old name.
 */
#include "operations/ArchiveFileCommand.h"

#include "explorer/ExplorerServices.h"
#include "operations/ArchiveFileCopy.h"
#include "operations/BusyScope.h"
#include "operations/NewArchiveCommand.h"
#include "platform/Paths.h"
#include "widgets/tSelectDir.h"

#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

namespace operations {

namespace {

QString chooseTarget(ExplorerServices& services, bool Move, const QString& archive)
{
    // The lambda routes the folder dialog through the window's ShowDialog.
    tSelectDir SelDir1(services.mainWindow(),
                       [&services](QDialog& dialog) { return services.ShowDialog(dialog); });
    SelDir1.Directory = platform::RemoveTrailingSeparator(platform::FolderPart(archive));
    SelDir1.Caption = Move ? u"Select destination to move archive to."_s
                           : u"Select destination to copy archive to."_s;
    if (!SelDir1.Execute()) return QString();
    QString target = SelDir1.SelectedDir();
    // A separator is added only when missing, then the archive's own name: choosing /mnt/b for
    // /home/a/x.zip gives /mnt/b/x.zip.
    if (!target.endsWith(u'/')) target += u'/';
    return target + platform::FileNamePart(archive);
}

} // namespace

bool AskReplaceFile(ExplorerServices& services, const QString& FileName)
{
    const QFileInfo file(FileName);
    // A missing file needs no question and counts as agreement.
    if (!file.exists()) return true;
    const QLocale locale;
    const QDateTime modified = file.lastModified();
    const QString date = u"Date "_s + locale.toString(modified.date(), QLocale::ShortFormat) +
                         u" Time "_s + locale.toString(modified.time(), QLocale::ShortFormat);
    const QString size = u"Size "_s + locale.toString(file.size()) + u" bytes"_s;
    // The name is upper-cased only in the question; the date, time and size are those of the
    // existing file, written in the user's locale.
    const QString text = u"File "_s + FileName.toUpper() + u" already exists.\n\n"_s +
                         u"Would you like to replace existing file\n   "_s + date + u"     "_s +
                         size + u'\n';
    return services.ShowMessageDlg(text, BoxKind::Confirmation, BoxButtons::YesNo) ==
           BoxAnswer::Yes;
}

void CopyOrMoveArchive(ExplorerServices& services, bool Move)
{
    const QString archive = services.engine().ZipFileName();
    if (archive.isEmpty()) return;
    const QString target = chooseTarget(services, Move, archive);
    // Copying a file onto itself would empty it, whatever name reaches it.
    if (target.isEmpty() || target == archive || SameFile(target, archive)) return;
    BusyScope busy(services);
    if (AskReplaceFile(services, target)) {
        services.SetArchive(archive); // an edited comment goes with the copy
        const QString failure =
            Move ? MoveArchiveFile(archive, target) : CopyArchiveFile(archive, target);
        // On failure the window stays on the original archive, which SetArchive above left open,
        // and it is not listed again.
        if (!failure.isEmpty()) {
            services.ShowMessageDlg(failure, BoxKind::Error);
            return;
        }
    }
    services.SetArchive(target);
    services.RefreshContents();
}

void RenameArchive(ExplorerServices& services)
{
    const QString archive = services.engine().ZipFileName();
    if (archive.isEmpty()) return;
    const QString target = AskArchiveName(services, u"Rename Archive"_s, archive);
    if (target.isEmpty()) return;
    // The same file under another name (a link, "..") counts as the same name: renaming it onto
    // itself and then removing "the old name" would lose the archive.
    if (target.compare(archive, Qt::CaseInsensitive) == 0 || SameFile(target, archive)) {
        services.ShowMessageDlg(u"Can not rename archive to the same name."_s, BoxKind::Error);
        return;
    }
    BusyScope busy(services);
    // The archive is closed and the view emptied before its file moves, so nothing is shown from
    // the file while it changes name.
    services.SetArchive(QString());
    services.RefreshContents();
    // MoveArchiveFile renames the file, or copies it and removes the source when the new folder is
    // on another file system; on failure the old name is opened again.
    if (!MoveArchiveFile(archive, target).isEmpty()) {
        services.ShowMessageDlg(u"Could not rename archive."_s, BoxKind::Error);
        services.SetArchive(archive);
    } else {
        services.SetArchive(target);
    }
    services.RefreshContents();
}

} // namespace operations
