#pragma once
// Virus Scan: unpacks the selected files (or the whole archive) flat into the run's "Scan"
// folder, runs the configured scanner there and waits for it, then shows its report.
//
// The scanner's parameters are a template: its first "%f" becomes the report file (and a report
// is then expected), its first "%d" the Scan folder; everything else passes unchanged. The
// report file lies in the run's private folder and is new for every scan. It opens in the
// desktop's application for text, or in the internal text viewer when there is none.

#include <QString>

class ExplorerServices;

namespace operations {

struct ScannerCommand
{
    QString Parameters;
    bool ReportExpected = false;
    friend bool operator==(const ScannerCommand&, const ScannerCommand&) = default;
};

// Fills the template. A path holding blanks is put in double quotes, since the command line is
// split as a shell splits it.
ScannerCommand ScannerParameters(const QString& parameters, const QString& reportFile,
                                 const QString& scanFolder);

// The report file of a run's private folder.
QString ScanReportFile(const QString& tempDir);

// settingsKey: the program's settings key (the text viewer remembers its settings below it).
void ExplorerButton6Click(ExplorerServices& services, const QString& settingsKey);

} // namespace operations
