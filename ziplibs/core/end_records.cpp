/*
 * Builds the bytes that close an archive. When needed, the ZIP64 end record and its locator come
 * first, then the classic end record with values capped to its field widths. The result is one
 * string for the caller to write after the central directory.
 */
#include "end_records.h"

#include "byte_reader.h"

#include <algorithm>

namespace tarn {

std::string end_records(std::uint64_t entries, std::uint64_t directory_offset,
                        std::uint64_t directory_size, const std::string& comment)
{
    // The test uses >= because an all-ones value in a classic field means "see ZIP64". A count of
    // exactly 0xFFFF therefore needs ZIP64 too.
    const bool zip64 =
        entries >= 0xFFFF || directory_offset >= 0xFFFFFFFF || directory_size >= 0xFFFFFFFF;
    std::string out;
    if (zip64) {
        append_le<std::uint32_t>(out, 0x06064b50);
        append_le<std::uint64_t>(out, 44); // the record's size after this field
        append_le<std::uint16_t>(out, 45); // made by: version 4.5
        append_le<std::uint16_t>(out, 45); // needed to extract
        append_le<std::uint32_t>(out, 0);  // this disk
        append_le<std::uint32_t>(out, 0);  // the disk the directory starts on
        append_le<std::uint64_t>(out, entries);
        append_le<std::uint64_t>(out, entries);
        append_le<std::uint64_t>(out, directory_size);
        append_le<std::uint64_t>(out, directory_offset);
        append_le<std::uint32_t>(out, 0x07064b50);
        append_le<std::uint32_t>(out, 0); // the disk of the ZIP64 end record
        // The ZIP64 end record starts right after the directory, so the locator points there.
        append_le<std::uint64_t>(out, directory_offset + directory_size);
        append_le<std::uint32_t>(out, 1); // disks in all
    }
    // Values that do not fit become all-ones markers. For example, 70,000 entries are stored as
    // 0xFFFF here, and the real count is in the ZIP64 record.
    const auto n16 = static_cast<std::uint16_t>(std::min<std::uint64_t>(entries, 0xFFFF));
    const auto n32 = [](std::uint64_t v) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFF));
    };
    const std::size_t comment_size = std::min<std::size_t>(comment.size(), 0xFFFF);
    append_le<std::uint32_t>(out, 0x06054b50);
    // This disk and the directory's starting disk are both 0; only single-disk archives are
    // written.
    append_le<std::uint16_t>(out, 0);
    append_le<std::uint16_t>(out, 0);
    append_le<std::uint16_t>(out, n16);
    append_le<std::uint16_t>(out, n16);
    append_le<std::uint32_t>(out, n32(directory_size));
    append_le<std::uint32_t>(out, n32(directory_offset));
    append_le<std::uint16_t>(out, static_cast<std::uint16_t>(comment_size));
    out.append(comment, 0, comment_size);
    return out;
}

} // namespace tarn
