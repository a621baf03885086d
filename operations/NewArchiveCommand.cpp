/*
 * Creates a new, empty zip archive under a name picked in a save dialog, opens it in the window
 * and then hands over to the optional add step.
 */
#include "operations/NewArchiveCommand.h"

#include "explorer/ExplorerServices.h"
#include "operations/BusyScope.h"
#include "platform/Paths.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;
using platform::BoxKind;

namespace operations {

namespace {

// An archive without entries: only its end-of-central-directory record.
bool writeEmptyArchive(const QString& name)
{
    // The 4-byte signature and 18 zero bytes make up the record's fixed 22 bytes. QSaveFile writes
    // to a temporary file and renames it into place only on commit, so a failed write leaves no
    // partial archive.
    QByteArray record("PK\x05\x06", 4);
    record.append(18, '\0');
    QSaveFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(record) == record.size() && file.commit();
}

} // namespace

QString AskArchiveName(ExplorerServices& services, const QString& Title, const QString& StartPath)
{
    platform::PickerRequest request;
    request.kind = platform::PickerKind::SaveFile;
    request.title = Title;
    request.startPath = StartPath;
    request.filter = u"Zip file (*.zip *.ZIP);;All files (*)"_s;
    const QStringList picked = services.ShowPicker(request);
    if (picked.isEmpty() || picked.first().isEmpty()) return QString();
    QString name = picked.first();
    // Only a name without an extension gets one: "backup" becomes "backup.zip", while "backup.old"
    // is kept as typed.
    if (platform::ExtensionPart(name).isEmpty()) name += u".zip"_s;
    return name;
}

NewArchiveCommand::NewArchiveCommand(ExplorerServices& services) : m_services(services) {}

void NewArchiveCommand::ExplorerButton3Click()
{
    const QString name = AskArchiveName(m_services, u"New Archive"_s, m_services.ArchiveDir());
    if (name.isEmpty()) return;
    BusyScope busy(m_services);
    if (QFile::exists(name)) QFile::remove(name);
    // On failure SetArchive is never reached, so the window is not switched to the new name.
    if (!writeEmptyArchive(name)) {
        m_services.ShowMessageDlg(u"Could not create "_s + name, BoxKind::Error);
        return;
    }
    m_services.SetArchive(name);
    m_services.RefreshContents();
    if (AddFilesToNewArchive) AddFilesToNewArchive();
}

} // namespace operations
