#include "operations/InstallCommand.h"

#include "explorer/ExplorerServices.h"
#include "platform/Launcher.h"
#include "platform/PrivateFolders.h"
#include "viewers/SetupProgram.h"
#include "viewers/TempExtraction.h"

#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace operations {

namespace {

// The whole archive when the folder on show has sub-folders, else the files it lists, by their
// stored names (a file name alone would match only entries at the archive's top).
QStringList installNames(const ExplorerServices& services)
{
    const QList<ExplorerListItem> items = services.ListItems();
    if (std::any_of(items.cbegin(), items.cend(), [](const auto& item) { return !item.isFile(); }))
        return {u"*.*"_s};
    QStringList names;
    for (const ExplorerListItem& item : items)
        names << item.fullName();
    return names;
}

} // namespace

void ExplorerButton7Click(ExplorerServices& services)
{
    const QString temp = services.TempDir();
    const QString folder = platform::SetupFolder(temp);
    if (!platform::PrepareWorkFolder(temp, folder)) return;
    services.SetBusy(false);
    services.setStatusText(u"Extracting to temporary directory."_s);
    services.ReportResult(viewers::ExtractFlat(services, installNames(services), folder),
                          u"extracting"_s);
    services.mainWindow()->showMinimized();
    const QString program = viewers::FindSetupProgram(folder);
    if (!program.isEmpty())
        platform::OpenWithShell(program, QString(), QString(), platform::ShowState::Normal,
                                services.mainWindow());
    services.SetBusy(true);
}

} // namespace operations
