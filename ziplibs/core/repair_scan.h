// Finding the entries of a damaged archive by their local headers, for -F and -FF.
//
// chain (-F): from the first local-header signature, each record must follow the previous one
// directly; the first record that does not check out ends the scan. scan (-FF): every local-header
// signature in the file is tried; a record that checks out is jumped over, one that does not
// resumes the search one byte later. A record checks out when its data decode (stored, deflate,
// bzip2) to exactly the size and CRC of its header or of the data descriptor right after them;
// the decoder finds where the data end when the header leaves the sizes to a descriptor.
// Encrypted entries cannot be checked without the password and are not taken. The attributes,
// made-by version and comment of an entry come from a central-directory record still found in the
// file for the same name, CRC and compressed size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

struct salvaged_entry
{
    std::uint64_t data_offset = 0; // absolute
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::string raw_name;
    std::string name; // decoded to UTF-8
    std::optional<std::int64_t> timestamp_mtime;
    // From a surviving central record, when one was found.
    bool has_central = false;
    std::uint16_t version_made_by = 0;
    std::uint32_t external_attributes = 0;
    std::string raw_comment;
};

enum class repair_mode { chain, scan };

// Reads the archive open on fd; an empty result means nothing could be salvaged.
std::vector<salvaged_entry> find_entries(int fd, repair_mode mode);

} // namespace tarn
