#include "shell/ArchiveType.h"

#include "shell/EndRecord.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace shell {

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
    // The last volume of a split set begins wherever the set's data reached (seldom with a
    // header), but it ends with the set's end record, which names a disk after the first.
    const std::optional<EndRecord> end = FindEndRecord(file);
    return end && end->ThisDisk() > 0 ? akZip : akPlain;
}

QString ArchiveKindName(int kind)
{
    static const char* const names[] = {"ZOO", "ARC", "LZH", "PAK", "ARJ"};
    if (kind < akZoo || kind > akArj) return QString();
    return QString::fromLatin1(names[kind - akZoo]);
}

} // namespace shell
