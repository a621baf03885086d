#pragma once
// The end record that closes a zip archive (and the last volume of a split set), found as zip
// readers find it: the last "PK\5\6" whose comment runs exactly to the end of the file.

#include <QByteArray>
#include <QFile>
#include <optional>

namespace shell {

struct EndRecord
{
    static constexpr qint64 Size = 22; // without the comment
    qint64 Offset = 0;                 // where it begins in the file
    QByteArray Fields;                 // its 22 bytes

    quint16 Word(int at) const { return quint16(quint8(Fields[at]) | quint8(Fields[at + 1]) << 8); }
    quint16 ThisDisk() const { return Word(4); }
};

// Reads the end of an open file; nothing when no well-formed record closes it.
std::optional<EndRecord> FindEndRecord(QFile& file);

} // namespace shell
