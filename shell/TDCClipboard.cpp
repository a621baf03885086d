/*
 * Passes lists of paths between the explorer and the system clipboard through the shared file-list
 * formats. Enabled gates both directions, and FileCount parses the clipboard afresh on every call.
 */
#include "shell/TDCClipboard.h"

#include "shell/FileListFormats.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

namespace shell {

void TDCClipboard::PutFiles(const QStringList& List, bool cut) const
{
    if (!Enabled || List.isEmpty()) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The clipboard takes ownership of the data NewFileListData allocates.
    QGuiApplication::clipboard()->setMimeData(NewFileListData(List, cut));
    QGuiApplication::restoreOverrideCursor();
}

int TDCClipboard::FileCount() const
{
    return int(GetFiles().size());
}

QStringList TDCClipboard::GetFiles() const
{
    if (!Enabled) return {};
    return ReadFileList(QGuiApplication::clipboard()->mimeData()).Files;
}

} // namespace shell
