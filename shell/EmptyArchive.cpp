#include "shell/EmptyArchive.h"

#include <QFile>
#include <QFileInfo>

namespace shell {

namespace {

constexpr qint64 EndRecordSize = 22;

quint16 word(const QByteArray& bytes, int at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

} // namespace

bool IsEmptyArchive(const QString& FileName)
{
    const QFileInfo info(FileName);
    if (!info.isFile() || info.size() < EndRecordSize || info.size() > EmptyArchiveMaxSize)
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != info.size() || !bytes.startsWith(QByteArrayLiteral("PK\x05\x06")))
        return false;
    // Disk numbers, both entry counts, the directory's size and offset: all zero.
    for (int at = 4; at < 20; ++at)
        if (bytes[at] != 0) return false;
    // The comment fills the rest of the file exactly.
    return EndRecordSize + word(bytes, 20) == bytes.size();
}

} // namespace shell
