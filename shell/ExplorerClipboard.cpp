#include "shell/ExplorerClipboard.h"

#include "explorer/ExplorerServices.h"
#include "viewers/TempExtraction.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace shell {

ExplorerClipboard::ExplorerClipboard(ExplorerServices& services,
                                     std::function<void(const QStringList&)> deleteEntries,
                                     QObject* parent)
    : QObject(parent), m_services(services), m_cut(services, std::move(deleteEntries), this)
{
}

// Entries land flat in the private folder under their own file names; two entries of one name
// share one file (the one extracted last).
ExplorerClipboard::Extracted ExplorerClipboard::extractSelected()
{
    const QString folder = m_services.TempDir();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    QStringList names;
    for (const ExplorerListItem& item : m_services.SelectedListItems())
        if (item.isFile()) names << item.fullName();
    if (names.isEmpty()) return {};
    if (viewers::ExtractFlat(m_services, names, folder) != 0) return {};
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    Extracted extracted;
    for (const QString& name : names) {
        const QString file = prefix + QFileInfo(QString(name).replace(u'\\', u'/')).fileName();
        if (!extracted.ByFile.contains(file)) extracted.Files << file;
        extracted.ByFile[file] << name;
    }
    return extracted;
}

void ExplorerClipboard::ClipCopyBtnClick()
{
    const Extracted extracted = extractSelected();
    if (extracted.Files.isEmpty()) return;
    m_cut.stop();
    DCClipboard1.PutFiles(extracted.Files);
}

// The question of the Delete command is asked now; the entries go only once a paste has taken
// their files. Answered no, the files are on the clipboard as a copy.
void ExplorerClipboard::ClipCutBtnClick()
{
    const QString archive = m_services.engine().ZipFileName();
    const Extracted extracted = extractSelected();
    if (extracted.Files.isEmpty()) return;
    m_cut.stop();
    const platform::BoxAnswer answer =
        m_services.ShowMessageDlg(u"Are you sure you want to delete selected files from archive?"_s,
                                  platform::BoxKind::Confirmation, platform::BoxButtons::OkCancel);
    const bool cut = answer == platform::BoxAnswer::Ok;
    DCClipboard1.PutFiles(extracted.Files, cut);
    if (cut) m_cut.watch(archive, extracted.ByFile);
}

void ExplorerClipboard::ClipPasteBtnClick()
{
    const QStringList files = DCClipboard1.GetFiles();
    if (files.isEmpty()) return;
    m_services.setForceAdd(true);
    m_services.AddDroppedFiles(files);
}

} // namespace shell
