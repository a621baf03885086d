#pragma once
// Delete: removes the selected file items' entries from the open archive, after asking. Folder
// items are passed over. The archive is listed again whatever the engine reports. An archive
// whose only file would go is deleted as a whole through DeleteArchive, which asks again.

#include <QString>
#include <QStringList>

class ExplorerServices;

namespace platform {
class Drives;
}

namespace operations {

void ExplorerButton5Click(ExplorerServices& services, const platform::Drives& drives);

// The work of Delete once the user has agreed: the entries `names` leave the open archive, which
// is listed again; an archive of one file goes as a whole (DeleteArchive asks).
void DeleteEntries(ExplorerServices& services, const QStringList& names,
                   const platform::Drives& drives);

// Delete Archive: asks, closes the archive and moves its file to the desktop's trash (removed
// when there is no trash). A failure to delete is not reported.
void DeleteArchive(ExplorerServices& services);

} // namespace operations
