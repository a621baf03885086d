/*
 * Runs the Extract command: the Extract Files dialog is set up from the current selection and
 * folder contents, and when it is accepted its choices go to the archive engine, which extracts
 * and reports the result. The dialog lives in an inner block, so it is gone and its history saved
 * before the engine's overwrite mode is put back to asking and the window is repainted.
 */
#include "operations/ExtractCommand.h"

#include "explorer/ExplorerServices.h"
#include "operations/TExtractForm.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace operations {

int CountSelectedFiles(const ExplorerServices& services)
{
    // Folders among the selected items are not counted, so a selection of folders alone gives
    // zero.
    const QList<ExplorerListItem> selected = services.SelectedListItems();
    return int(std::count_if(selected.cbegin(), selected.cend(),
                             [](const ExplorerListItem& item) { return item.isFile(); }));
}

void ExplorerButton2Click(ExplorerServices& services, const ExtractSetup& setup)
{
    if (services.ListItems().isEmpty()) return;
    TZipEngine& engine = services.engine();
    {
        TExtractForm form(platform::Registry(), setup.HistoryKey, services.mainWindow());
        form.setHelp([&setup] {
            if (setup.Help) setup.Help(ExtractHelpTopic);
        });
        if (CountSelectedFiles(services) == 0)
            form.forceMask();
        else
            form.SelBtnClick();
        form.allowPaths(services.Totals().FolderCount > 0);

        if (services.ShowDialog(form) == QDialog::Accepted) {
            const ExtractChoices chosen = form.choices();
            services.SetBusy(false);
            QStringList names;
            if (chosen.SelectedOnly) {
                for (const ExplorerListItem& item : services.SelectedListItems())
                    if (item.isFile()) names << item.fullName();
            } else {
                names << chosen.Mask;
            }
            engine.setFilesToProcess(names);
            engine.setUsePaths(chosen.UsePaths);
            engine.setExtractDirectory(chosen.Destination);
            if (chosen.Overwrite) engine.setOverwrite(zowAlways);
            QCoreApplication::processEvents();
            services.ReportResult(engine.Extract(0), u"extracting"_s);
            services.setProgress(0);
            services.SetBusy(true);
        }
    } // the dialog goes here, writing its history when it closed with "&Extract"
    // This runs after every use of the dialog, even a cancelled one, so an "always overwrite"
    // choice lasts for one extraction only.
    engine.setOverwrite(zowAsk);
    services.mainWindow()->repaint();
}

} // namespace operations
