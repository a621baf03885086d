#include "shell/ArchiveType.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace shell {

namespace {

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

// The last volume of a split set begins wherever the data of the set reached (it seldom starts
// with a header), but it ends with the set's end record, which names a disk after the first.
bool endsASplitSet(QFile& file)
{
    constexpr qint64 record = 22, longestComment = 0xFFFF;
    const qint64 size = file.size();
    if (size < record) return false;
    const qint64 from = qMax<qint64>(0, size - record - longestComment);
    if (!file.seek(from)) return false;
    const QByteArray tail = file.readAll();
    for (qsizetype at = tail.lastIndexOf("PK\x05\x06"); at >= 0;
         at = at > 0 ? tail.lastIndexOf("PK\x05\x06", at - 1) : -1) {
        // A well-formed record: its comment ends the file.
        if (at + record > tail.size() || at + record + le16(tail, at + 20) != tail.size()) continue;
        return le16(tail, at + 4) > 0;
    }
    return false;
}

} // namespace

int GetArchiveType(const QString& FileName)
{
    // Only regular files are opened: opening a pipe would wait for a writer.
    if (!QFileInfo(FileName).isFile()) return akUnreadable;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return akUnreadable;
    const QByteArray head = file.read(5);
    if (head.size() < 5) return akUnreadable;
    const auto b = [&head](int i) { return quint8(head[i]); };
    // The first rule that matches wins.
    if (b(0) == 'P' && b(1) == 'K') return akZip;
    if (b(0) == 0x60 && b(1) == 0xEA) return akArj;
    if (b(3) == 'l' && b(4) == 'h') return akLzh;
    if (b(0) == 'Z' && b(1) == 'O' && b(2) == 'O') return akZoo;
    if (b(0) == 0x1A && b(1) == 0x08) return akArc;
    if (b(0) == 0x1A && b(1) == 0x0B) return akPak;
    return endsASplitSet(file) ? akZip : akPlain;
}

QString ArchiveKindName(int kind)
{
    static const char* const names[] = {"ZOO", "ARC", "LZH", "PAK", "ARJ"};
    if (kind < akZoo || kind > akArj) return QString();
    return QString::fromLatin1(names[kind - akZoo]);
}

} // namespace shell
