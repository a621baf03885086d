/*
 * Fills TPropForm for the open archive from three sources. The file on disk gives the size and
 * date, the totals gathered when the archive was listed give the content figures, and the engine
 * gives the comment. The form is then shown through the window's ShowDialog.
 */
#include "operations/ArchivePropertiesCommand.h"

#include "explorer/ExplorerServices.h"
#include "operations/TPropForm.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace operations {

void ShowArchiveProperties(ExplorerServices& services, const QIcon& TypeIcon,
                           const SizeFormatter& FormatSize)
{
    const QString archive = services.engine().ZipFileName();
    if (archive.isEmpty()) return;
    TPropForm form(services.mainWindow());
    form.setFolder(platform::RemoveTrailingSeparator(platform::FolderPart(archive)));
    form.setText("Namelabel", platform::FileNamePart(archive));
    const QFileInfo file(archive);
    // Size and date are left unset when the file is missing on disk.
    if (file.exists()) {
        const QLocale locale;
        const QDateTime modified = file.lastModified();
        form.setText("Sizelabel", FormatSize(quint64(file.size()), 0));
        form.setText("Datelabel", locale.toString(modified.date(), QLocale::ShortFormat) +
                                      u"   "_s +
                                      locale.toString(modified.time(), QLocale::ShortFormat));
    }
    form.setIcon(TypeIcon);
    const ArchiveTotals totals = services.Totals();
    form.setText("UnCompLabel", FormatSize(totals.TotalSize, 0));
    // An archive without file entries has no average: it shows 0 %.
    const quint64 average = totals.FileCount > 0 ? totals.RatioSum / quint64(totals.FileCount) : 0;
    form.setText("Complabel", QString::number(average) + u'%');
    form.setText("Fileslabel", QString::number(totals.FileCount));
    form.setText("DirLabel", QString::number(totals.FolderCount));
    form.setComment(services.engine().GetZipComment());
    services.ShowDialog(form);
}

} // namespace operations
