/*
 * Reads the extra-field blocks of one central-directory record into an extra_values.
 * parse_extra_fields walks the id/length headers and hands each known block's bytes to a reader,
 * which fills only the fields it finds there. A short or malformed block leaves its fields unset
 * without ending the walk, and a block id met twice lets the later block overwrite what the
 * earlier one set.
 */
#include "extra_fields.h"

#include "byte_reader.h"

#include <zlib.h>

namespace tarn {

namespace {

constexpr std::int64_t filetime_unix_offset = 11644473600LL; // seconds from 1601 to 1970

// d begins at byte `start` of the extra area.
void read_zip64(std::span<const std::uint8_t> d, std::size_t start, const zip64_needs& needs,
                extra_values& v)
{
    // pos counts within this block's data, and start + pos gives the same byte's place in the
    // whole extra area. For example, with size and offset needed and the block data at byte 4, the
    // offset's 8 bytes stand at 4 + 8 = 12.
    std::size_t pos = 0;
    auto take64 = [&](std::optional<std::uint64_t>& into) {
        if (pos + 8 > d.size()) return false;
        into = le64(d.data() + pos);
        pos += 8;
        return true;
    };
    if (needs.size && !take64(v.size)) return;
    if (needs.compressed_size && !take64(v.compressed_size)) return;
    if (needs.offset) {
        std::size_t at = start + pos;
        if (!take64(v.offset)) return;
        v.offset_position = at;
    }
    // The disk number is the last value and is read without advancing; a block too short for it
    // leaves disk unset.
    if (needs.disk && pos + 4 <= d.size()) v.disk = le32(d.data() + pos);
}

void read_timestamp(std::span<const std::uint8_t> d, extra_values& v)
{
    // Bit 0 of the flag byte says a modification time follows. Its 4 bytes are signed, so times
    // before 1970 come out negative.
    if (d.size() >= 5 && (d[0] & 1))
        v.timestamp_mtime = static_cast<std::int32_t>(le32(d.data() + 1));
}

void read_ntfs(std::span<const std::uint8_t> d, extra_values& v)
{
    std::size_t pos = 4; // reserved
    while (pos + 4 <= d.size()) {
        std::uint16_t tag = le16(d.data() + pos);
        std::uint16_t len = le16(d.data() + pos + 2);
        pos += 4;
        if (pos + len > d.size()) return;
        if (tag == 1 && len >= 24) {
            std::uint64_t ft = le64(d.data() + pos);
            if (ft != 0)
                v.ntfs_mtime = static_cast<std::int64_t>(ft / 10000000ULL) - filetime_unix_offset;
            return;
        }
        pos += len;
    }
}

void read_aes(std::span<const std::uint8_t> d, extra_values& v)
{
    if (d.size() < 7 || d[2] != 'A' || d[3] != 'E') return;
    v.aes = true;
    v.aes_version = le16(d.data());
    v.aes_strength = d[4];
    v.aes_method = le16(d.data() + 5);
}

void read_unicode_path(std::span<const std::uint8_t> d, std::span<const std::uint8_t> raw_name,
                       extra_values& v)
{
    if (d.size() < 5 || d[0] != 1) return;
    uLong crc = crc32(0L, raw_name.data(), static_cast<uInt>(raw_name.size()));
    // The stored CRC must match the raw name, so a name changed after the path was written keeps
    // its stored bytes.
    if (crc != le32(d.data() + 1)) return;
    v.unicode_path = std::string(reinterpret_cast<const char*>(d.data() + 5), d.size() - 5);
}

} // namespace

extra_values parse_extra_fields(std::span<const std::uint8_t> extra, const zip64_needs& needs,
                                std::span<const std::uint8_t> raw_name)
{
    extra_values v;
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        std::uint16_t id = le16(extra.data() + pos);
        std::uint16_t len = le16(extra.data() + pos + 2);
        pos += 4;
        if (pos + len > extra.size()) break;
        auto data = extra.subspan(pos, len);
        switch (id) {
        case extra_zip64:
            read_zip64(data, pos, needs, v);
            break;
        case extra_timestamp:
            read_timestamp(data, v);
            break;
        case extra_ntfs:
            read_ntfs(data, v);
            break;
        case extra_aes:
            read_aes(data, v);
            break;
        case extra_unicode_path:
            read_unicode_path(data, raw_name, v);
            break;
        default:
            break;
        }
        pos += len;
    }
    return v;
}

} // namespace tarn
