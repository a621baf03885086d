/*
 * The flat extraction shared by the viewers. It saves the engine's paths option, sets the engine
 * up for a forced, path-less extraction of the given names, runs it, then restores the options and
 * clears the file list so later engine calls start clean.
 */
#include "viewers/TempExtraction.h"

#include "explorer/ExplorerServices.h"

#include <QCoreApplication>

namespace viewers {

int ExtractFlat(ExplorerServices& services, const QStringList& names, const QString& folder)
{
    TZipEngine& engine = services.engine();
    const bool usePaths = engine.UsePaths();
    engine.setExtractDirectory(folder);
    engine.setOverwrite(zowAlways);
    engine.setUsePaths(false);
    engine.setFilesToProcess(names);
    // Pending events are handled before the extraction starts.
    QCoreApplication::processEvents();
    const int code = engine.Extract(0);
    services.setProgress(0);
    engine.setUsePaths(usePaths);
    // Overwrite is set to zowAsk afterwards, not to its value before the call.
    engine.setOverwrite(zowAsk);
    engine.setFilesToProcess({});
    return code;
}

} // namespace viewers
