/*
 * Runs the explorer's Add Files command: ExplorerButton4Click shows the add dialog, copies its
 * options into the zip engine, optionally widens the file list with masks for every subfolder, and
 * hands the list to AddSelectedFiles, which drives the engine's Add and reports the verdict.
 * Afterwards the engine options it touched are restored or switched off. The Action choice
 * persists across calls in lastCompressAction, and two small mappings translate between the
 * dialog's compression levels and the engine's numbers.
 */
#include "operations/AddCommand.h"

#include "explorer/ExplorerServices.h"
#include "operations/DialogHelp.h"
#include "operations/TAddFilesDialog.h"
#include "platform/Drives.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace operations {

namespace {

// The Action group keeps its last choice for as long as the program runs.
TCompressAction lastCompressAction = TCompressAction::tcaAdd;

void addMasksBelow(const QString& folder, QStringList& list, QSet<QString>& seen)
{
    // Folders are tracked by canonical path, so a symlink loop or two links to one folder are
    // walked once; a folder whose canonical path is empty, such as a missing one, is skipped.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || seen.contains(real)) return;
    seen.insert(real);
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        const QString sub = folder + u'/' + name;
        const QString subReal = QFileInfo(sub).canonicalFilePath();
        if (subReal.isEmpty() || seen.contains(subReal)) continue;
        addMasksBelow(sub, list, seen);
        list << sub + u"/*.*"_s;
    }
}

int actionFor(const TAddFilesDialog& dialog)
{
    // Spanning disks forces AddAll whatever Action was chosen.
    if (dialog.AddAction().testFlag(taaSpanDisks)) return AddAll;
    switch (dialog.CompressAction()) {
    case TCompressAction::tcaRefresh:
        return AddFreshen;
    case TCompressAction::tcaUpdate:
        return AddUpdate;
    case TCompressAction::tcaAdd:
        break;
    }
    return AddAll;
}

} // namespace

int CompressionForLevel(int level)
{
    static constexpr int engineLevel[] = {9, 6, 1, 0};
    // Out-of-range levels are clamped: 0 gives 9, 3 gives 0, and 7 is treated as 3.
    return engineLevel[qBound(0, level, 3)];
}

int LevelForCompression(int compression)
{
    // Every engine value falls into one level: 5 or 6 maps to tclNormal, 12 to tclBest, -1 to
    // tclNone.
    if (compression <= 0) return int(TCompressLevel::tclNone);
    if (compression == 1) return int(TCompressLevel::tclLeast);
    if (compression >= 9) return int(TCompressLevel::tclBest);
    return int(TCompressLevel::tclNormal);
}

void AddSubfolderMasks(const QString& Folder, QStringList& List)
{
    QSet<QString> seen;
    addMasksBelow(Folder, List, seen);
}

int AddSelectedFiles(ExplorerServices& services, const QStringList& Files, int Action)
{
    TZipEngine& engine = services.engine();
    services.SetBusy(false);
    engine.setFilesToProcess(Files);
    services.setStatusText(u"Adding selected files."_s);
    // Lets the status text paint before Add runs.
    QCoreApplication::processEvents();
    const int verdict = services.ReportResult(engine.Add(Action), u"adding"_s);
    // A verdict of 2 leaves the progress bar and the contents view as they are.
    if (verdict != 2) {
        services.setProgress(0);
        services.RefreshContents();
    }
    services.SetBusy(true);
    return verdict;
}

int ExplorerButton4Click(ExplorerServices& services, const AddSetup& setup)
{
    TZipEngine& engine = services.engine();
    const QString archive = engine.ZipFileName();
    // With no open archive it returns 2 without showing the dialog.
    if (archive.isEmpty()) return 2;
    int verdict = 1; // nothing added until files are chosen
    const platform::Drives ownDrives;
    // Drives passed in through setup take precedence over the local instance.
    const platform::Drives& drives = setup.Drives ? *setup.Drives : ownDrives;
    const bool removable = drives.isRemovable(archive);
    const bool movedBefore = engine.MoveFiles();
    {
        TAddFilesDialog dialog(services.mainWindow());
        OfferHelp(dialog, services, AddHelpTopic);
        dialog.setShowHelp([&services] { services.ShowHelpTopic(AddHelpTopic); });
        dialog.setTitle(u"Add Files to "_s + QFileInfo(archive).fileName().toUpper());
        dialog.setFilter(TAddFilesDialog::ExplorerFilter);
        dialog.setUseMultiDisks(removable);
        dialog.setCompressLevel(TCompressLevel(LevelForCompression(engine.Compression())));
        dialog.setAddAction(services.Totals().FolderCount > 0 ? TAddAction(taaIncludePaths)
                                                              : TAddAction());
        dialog.setCompressAction(lastCompressAction);
        if (setup.Prepared) setup.Prepared(dialog);
        const bool chosen =
            dialog.Execute([&services](QDialog& d) { return services.ShowDialog(d); });
        // Kept even when the dialog is cancelled.
        lastCompressAction = dialog.CompressAction();
        if (chosen && !dialog.Files().isEmpty()) {
            services.SetBusy(false);
            QStringList list = dialog.Files();
            const TAddAction options = dialog.AddAction();
            engine.setMoveFiles(options.testFlag(taaMoveFiles));
            engine.setCompression(CompressionForLevel(int(dialog.CompressLevel())));
            engine.setUsePaths(options.testFlag(taaIncludePaths));
            engine.setRecurse(options.testFlag(taaRecurse));
            engine.setMultidiskMode(options.testFlag(taaSpanDisks));
            engine.setClearDisks(options.testFlag(taaClearDisks));
            // A temp file is used only when spanning onto a removable target while OnlyFloppies
            // holds.
            if (services.OnlyFloppies() && options.testFlag(taaSpanDisks) && removable)
                engine.setUseTempFile(true);
            // Masks are built from the folder of the first chosen file only.
            if (engine.Recurse())
                AddSubfolderMasks(
                    platform::RemoveTrailingSeparator(QFileInfo(list.first()).absolutePath()),
                    list);
            verdict = AddSelectedFiles(services, list, actionFor(dialog));
            services.SetBusy(true);
        }
    }
    // Runs after the dialog's scope has ended, whether or not anything was added: MoveFiles gets
    // its earlier value back, while the other options are switched off rather than restored.
    if (services.OnlyFloppies()) engine.setUseTempFile(false);
    engine.setMoveFiles(movedBefore);
    engine.setRecurse(false);
    engine.setClearDisks(false);
    engine.setIncludeHiddenFiles(false);
    engine.setIncludeDirectoryEntries(false);
    engine.setIncludeVolumeLabel(false);
    return verdict;
}

} // namespace operations
