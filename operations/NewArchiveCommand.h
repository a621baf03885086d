#pragma once
// New Archive: the save dialog names the archive (it asks itself before an existing file is
// overwritten), an existing file of that name is removed, an empty archive is written under it
// and the window shows it; then the files to put in it are asked for through
// AddFilesToNewArchive.

#include <QString>
#include <functional>

class ExplorerServices;

namespace platform {
struct PickerRequest;
}

namespace operations {

// The save dialog of New Archive and Rename Archive ("NewZipDg"): a zip file name, ".zip"
// added to a name without an extension. Empty when cancelled.
QString AskArchiveName(ExplorerServices& services, const QString& Title, const QString& StartPath);

class NewArchiveCommand
{
public:
    explicit NewArchiveCommand(ExplorerServices& services);

    // Runs the Add command on the new archive, which is open and listed by then. Unset, the new
    // archive is left open and empty.
    std::function<void()> AddFilesToNewArchive;

    void ExplorerButton3Click();

private:
    ExplorerServices& m_services;
};

} // namespace operations
