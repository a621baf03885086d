// Finding the entries of a damaged archive by their local headers, for -F and -FF.
//
// Both modes first collect the central-directory records still found in the file (by their
// signature) and the end record with the archive comment. A central record names a place where
// an entry should start (its stored offset, or that offset moved by the bytes found before the
// archive), and lends the entry its CRC and sizes when the local header's are wrong, and its
// name, extra fields, comment and attributes.
//
// chain (-F): from the first local-header signature, each record follows the previous one; a
// record that does not check out is passed over by its declared size when another record begins
// there. Every place a central record names is tried as well. scan (-FF): every local-header
// signature in the file is tried; a record that checks out is jumped over, one that does not
// resumes the search one byte later. A record checks out when its data decode (stored, deflate,
// bzip2) to exactly the size and CRC of its local header, of its central record or of the data
// descriptor right after them; the decoder finds where the data end when the header leaves the
// sizes to a descriptor. Encrypted entries cannot be checked without the password and are not
// taken.
//
// Nothing is dropped unseen: a local header that does not check out, a record that would overlap
// one already taken, and a central record whose entry was not found all end in `dropped`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

struct salvaged_entry
{
    std::uint64_t start = 0;       // of the local header, absolute
    std::uint64_t end = 0;         // past the data (and descriptor), absolute
    std::uint64_t data_offset = 0; // absolute
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0; // what the data gave
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::string raw_name;
    std::string name; // decoded to UTF-8
    // The name came from a Unicode path field (0x7075), which libzip does not copy: the new
    // entry is stored under this UTF-8 name instead of the raw bytes.
    bool name_from_unicode_path = false;
    std::string local_extra; // the raw extra areas
    // From a central record that still matches (same name, and the data's CRC and size), when
    // one was found.
    bool has_central = false;
    std::uint16_t version_made_by = 0;
    std::uint32_t external_attributes = 0;
    std::string central_extra;
    std::string raw_comment;
};

// The name an entry is stored under once fixed, and as the reading library shows it then: a
// central record keeps its host, an entry found only through its local header is written as
// libzip writes new entries (made on Unix).
std::string stored_name(const salvaged_entry& e);
bool stored_as_utf8(const salvaged_entry& e);
std::string shown_name(const salvaged_entry& e);

enum class repair_mode { chain, scan };

struct repair_findings
{
    std::vector<salvaged_entry> entries;        // in file order
    std::vector<std::string> dropped;           // decoded names of entries found but not taken
    std::optional<std::string> archive_comment; // raw, from an end record still found
};

// Reads the archive open on fd; no entries means nothing could be salvaged.
repair_findings find_entries(int fd, repair_mode mode);

} // namespace tarn
