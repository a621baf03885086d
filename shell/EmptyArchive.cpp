#include "shell/EmptyArchive.h"

#include "shell/EndRecord.h"

#include <QFile>
#include <QFileInfo>

namespace shell {

bool IsEmptyArchive(const QString& FileName)
{
    const QFileInfo info(FileName);
    if (!info.isFile() || info.size() < EndRecord::Size || info.size() > EmptyArchiveMaxSize)
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The record is the whole file, its comment included ...
    const std::optional<EndRecord> end = FindEndRecord(file);
    if (!end || end->Offset != 0) return false;
    // ... and its disk numbers, entry counts, the directory's size and offset are all zero.
    for (int at = 4; at < 20; ++at)
        if (end->Fields[at] != 0) return false;
    return true;
}

} // namespace shell
