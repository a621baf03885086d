/*
 * Runs the Virus Scan command: the selected files, or every entry, are extracted flat into a scan
 * folder, and the configured scanner is started there with its parameter template filled in. Once
 * the scanner returns, its report is opened.
 */
#include "operations/ScanCommand.h"

#include "explorer/ExplorerServices.h"
#include "operations/ExtractCommand.h"
#include "platform/Launcher.h"
#include "platform/PrivateFolders.h"
#include "viewers/TempExtraction.h"
#include "viewers/ViewCommand.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace operations {

namespace {

// The exit code the old system gave for a program still running: no report to show then.
constexpr int StillActive = 259;

QString quotedWhenNeeded(const QString& path)
{
    // Any whitespace counts, so "/home/a b/Scan" is wrapped in double quotes, while a path without
    // blanks stays bare.
    const bool blank = std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.isSpace(); });
    return blank ? QChar(u'"') + path + QChar(u'"') : path;
}

QStringList scanNames(const ExplorerServices& services)
{
    // Selected folders alone count as no selection, so the whole archive is scanned.
    if (CountSelectedFiles(services) == 0) return {u"*.*"_s};
    QStringList names;
    for (const ExplorerListItem& item : services.SelectedListItems())
        if (item.isFile()) names << item.fullName();
    return names;
}

void showReport(ExplorerServices& services, const QString& settingsKey, const QString& report)
{
    const int result = platform::ShellOpen(report, {}, QString());
    // NoAssociation is checked first; any other result of 32 or less is a failure and gets
    // LaunchErrorText's message.
    if (result == platform::LaunchResult::NoAssociation)
        viewers::ShowTextViewer(services, settingsKey, report, u"tarnscan.rpt"_s);
    else if (result <= 32)
        services.ShowMessageDlg(platform::LaunchErrorText(result), platform::BoxKind::Error);
}

} // namespace

ScannerCommand ScannerParameters(const QString& parameters, const QString& reportFile,
                                 const QString& scanFolder)
{
    // Both places are found in the template itself, so a path never has its own "%d" replaced.
    const qsizetype report = parameters.indexOf(u"%f"_s);
    const qsizetype folder = parameters.indexOf(u"%d"_s);
    QString text = parameters;
    const auto fill = [&](qsizetype at, const QString& path) {
        if (at >= 0) text.replace(at, 2, quotedWhenNeeded(path));
    };
    // The later placeholder is replaced first, so the earlier one's index still holds. For "/r=%f
    // %d", "%f" is at 3 and "%d" at 6: the folder goes in at 6, then the report at 3. Replacing at
    // 3 first would shift "%d" away from 6.
    if (report > folder) {
        fill(report, reportFile);
        fill(folder, scanFolder);
    } else {
        fill(folder, scanFolder);
        fill(report, reportFile);
    }
    return {text, report >= 0};
}

QString ScanReportFile(const QString& tempDir)
{
    return tempDir + u"/tarnscan.rpt"_s;
}

void ExplorerButton6Click(ExplorerServices& services, const QString& settingsKey)
{
    services.SetBusy(false);
    const QString temp = services.TempDir();
    const QString folder = platform::ScanFolder(temp);
    if (platform::PrepareWorkFolder(temp, folder)) {
        services.setStatusText(u"Extracting to temporary directory."_s);
        services.ReportResult(viewers::ExtractFlat(services, scanNames(services), folder),
                              u"extracting"_s);
        const QString report = ScanReportFile(temp);
        // The report is removed before the scanner runs, so a report left by an earlier scan is
        // never shown as this one's.
        QFile::remove(report);
        const ScannerSettings scanner = services.Scanner();
        const ScannerCommand command = ScannerParameters(scanner.Parameters, report, folder);
        const int code = platform::RunAndWait(
            quotedWhenNeeded(scanner.Program) + u' ' + command.Parameters, folder,
            scanner.Minimized ? platform::ShowState::Minimized : platform::ShowState::Normal,
            services.mainWindow());
        // No report is shown when the template had no "%f", nor when RunAndWait returned
        // StillActive.
        if (code != StillActive && command.ReportExpected)
            showReport(services, settingsKey, report);
    }
    services.SetBusy(true);
}

} // namespace operations
