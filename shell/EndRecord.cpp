/*
 * Reads at most the last 22 + 65535 bytes and scans them backwards for the signature. It accepts
 * the first record whose comment length, in bytes 20 to 21, reaches exactly the end of the file.
 */
#include "shell/EndRecord.h"

namespace shell {

std::optional<EndRecord> FindEndRecord(QFile& file)
{
    constexpr qint64 longestComment = 0xFFFF;
    const qint64 size = file.size();
    if (size < EndRecord::Size) return std::nullopt;
    const qint64 from = qMax<qint64>(0, size - EndRecord::Size - longestComment);
    if (!file.seek(from)) return std::nullopt;
    const QByteArray tail = file.readAll();
    if (tail.size() != size - from) return std::nullopt;
    for (qsizetype at = tail.lastIndexOf("PK\x05\x06"); at >= 0;
         at = at > 0 ? tail.lastIndexOf("PK\x05\x06", at - 1) : -1) {
        // A signature too near the end to hold a whole record is skipped.
        if (at + EndRecord::Size > tail.size()) continue;
        EndRecord record{from + at, tail.mid(at, EndRecord::Size)};
        // For example, a 30-byte file holding a record at 0 with comment length 8 gives 0 + 22 + 8
        // = 30, so the record is accepted.
        if (at + EndRecord::Size + record.Word(20) == tail.size()) return record;
    }
    return std::nullopt;
}

} // namespace shell
