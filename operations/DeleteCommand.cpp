/*
 * Deletes entries from the open archive, or the archive file itself. ExplorerButton5Click asks
 * first, collects the selected files' full names and hands them to DeleteEntries, which runs the
 * engine's Delete and lists the archive again. DeleteArchive closes the archive and empties the
 * view before its file is moved to the trash.
 */
#include "operations/DeleteCommand.h"

#include "explorer/ExplorerServices.h"
#include "platform/Drives.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QFile>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

namespace operations {

namespace {

// Into the desktop's trash, so a mistaken delete can be undone from the file manager; removed
// for good only where no trash takes it.
void moveToTrash(const QString& file)
{
    // When MoveToTrash reports false, the file is removed outright.
    if (!platform::MoveToTrash(file)) QFile::remove(file);
}

} // namespace

void ExplorerButton5Click(ExplorerServices& services, const platform::Drives& drives)
{
    const QList<ExplorerListItem> selected = services.SelectedListItems();
    if (selected.isEmpty()) return;
    const BoxAnswer answer =
        services.ShowMessageDlg(u"Are you sure you want to delete selected files from archive?"_s,
                                BoxKind::Confirmation, BoxButtons::OkCancel);
    if (answer == BoxAnswer::Ok) {
        QStringList names;
        for (const ExplorerListItem& item : selected)
            if (item.isFile()) names << item.fullName();
        DeleteEntries(services, names, drives);
    }
}

void DeleteEntries(ExplorerServices& services, const QStringList& names,
                   const platform::Drives& drives)
{
    TZipEngine& engine = services.engine();
    services.SetBusy(false);
    // The check is on the listed totals, not on names: an archive holding exactly one file goes to
    // DeleteArchive whatever was selected.
    if (services.Totals().FileCount == 1) {
        DeleteArchive(services);
    } else {
        engine.setFilesToProcess(names);
        // On a removable drive, when OnlyFloppies is set, the engine works through a temporary
        // file; the flag is cleared again at the end.
        if (services.OnlyFloppies() && drives.isRemovable(engine.ZipFileName()))
            engine.setUseTempFile(true);
        services.setStatusText(u"Deleting selected files."_s);
        // Lets the status text paint before the engine's Delete holds the thread.
        QCoreApplication::processEvents();
        // The verdict is not used: the archive is listed again whatever the engine reports.
        services.ReportResult(engine.Delete(), u"deleting"_s);
        services.setProgress(0);
        services.RefreshContents();
    }
    services.SetBusy(true);
    if (services.OnlyFloppies()) engine.setUseTempFile(false);
}

void DeleteArchive(ExplorerServices& services)
{
    const QString archive = services.engine().ZipFileName();
    if (archive.isEmpty()) return;
    const BoxAnswer answer = services.ShowMessageDlg(
        u"Are you sure you want to delete the archive file\n\""_s + archive + u'"',
        BoxKind::Confirmation, BoxButtons::YesNo);
    if (answer != BoxAnswer::Yes) return;
    services.SetBusy(false);
    services.SetArchive(QString());
    // The archive is closed and the view emptied before the file goes, so nothing still shows or
    // names it.
    services.RefreshContents();
    moveToTrash(archive);
    services.SetBusy(true);
}

} // namespace operations
