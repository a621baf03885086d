#include "operations/DroppedFiles.h"

#include "explorer/ExplorerServices.h"
#include "operations/AddCommand.h"
#include "platform/Drives.h"
#include "shell/ArchiveType.h"
#include "shell/TDropForm.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace operations {

namespace {

// The drop window preset from the engine and the archive, shown; on "Add" its choices become
// the engine's and the files left in its list are added.
void offerForAdding(ExplorerServices& services, const QStringList& Files,
                    const platform::Drives& drives)
{
    TZipEngine& engine = services.engine();
    const bool movedBefore = engine.MoveFiles();
    const QString openBefore = engine.ZipFileName();
    {
        shell::TDropForm form(services, drives, services.mainWindow());
        form.setFiles(Files);
        form.setArchive(engine.ZipFileName());
        // The lines run from best to none, as the Add dialog's levels do.
        form.setCompressionLine(LevelForCompression(engine.Compression()));
        form.SetIncludePaths(services.Totals().FolderCount > 0);
        if (services.ShowDialog(form) == QDialog::Accepted) {
            const shell::DropChoices chosen = form.choices();
            engine.setMoveFiles(chosen.Move);
            if (chosen.CompressLine >= 0)
                engine.setCompression(CompressionForLevel(chosen.CompressLine));
            services.SetArchive(chosen.Archive);
            engine.setUsePaths(chosen.IncludePaths);
            engine.setIncludeDirectoryEntries(chosen.DirEntries);
            engine.setIncludeVolumeLabel(chosen.VolumeLabel);
            engine.setIncludeHiddenFiles(chosen.Hidden);
            engine.setRecurse(chosen.Recurse);
            // The floppy boxes (checked only for a removable drive) span the archive over disks,
            // as the Add dialog's do: spanning always adds.
            engine.setMultidiskMode(chosen.Span);
            engine.setClearDisks(chosen.Clear);
            if (services.OnlyFloppies() && drives.isRemovable(chosen.Archive))
                engine.setUseTempFile(true);
            if (chosen.ActionLine >= 0 && !chosen.Files.isEmpty())
                AddSelectedFiles(services, chosen.Files, chosen.Span ? 0 : chosen.ActionLine);
            else if (chosen.Archive != openBefore)
                services.RefreshContents(); // show the archive now named, unchanged
            // What the window chose for the tree and hidden files holds for this add only, so
            // a later add never inherits it unseen.
            engine.setRecurse(false);
            engine.setIncludeHiddenFiles(false);
            engine.setIncludeDirectoryEntries(false);
            engine.setIncludeVolumeLabel(false);
            engine.setClearDisks(false);
        }
    }
    engine.setMoveFiles(movedBefore);
}

void openInstead(ExplorerServices& services, const QString& archive)
{
    services.SetBusy(false);
    services.engine().setPassword(QString());
    services.SetArchive(QString());
    services.RefreshContents();
    services.SetArchive(archive);
    services.RefreshContents();
    services.SetBusy(true);
}

} // namespace

void AddDroppedFiles(ExplorerServices& services, const QStringList& Files,
                     const platform::Drives* drives)
{
    if (Files.isEmpty()) return;
    const platform::Drives ownDrives;
    const platform::Drives& driveTable = drives ? *drives : ownDrives;
    TZipEngine& engine = services.engine();
    if (QWidget* window = services.mainWindow()) {
        window->raise();
        window->activateWindow();
    }
    const int kind =
        services.ForceAdd() ? int(shell::akPlain) : shell::GetArchiveType(Files.first());
    if (kind == shell::akUnreadable || kind == shell::akPlain)
        offerForAdding(services, Files, driveTable);
    else if (kind == shell::akZip)
        openInstead(services, Files.first());
    else
        services.ShowMessageDlg(u"WinTarn does not support \""_s + shell::ArchiveKindName(kind) +
                                    u"\" files at this time."_s,
                                platform::BoxKind::Warning);
    engine.setMoveFiles(false);
    if (services.OnlyFloppies()) engine.setUseTempFile(false);
    services.setForceAdd(false);
}

} // namespace operations
