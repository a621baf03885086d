// Our own reading of the central directory, done before libzip sees the archive.
//
// libzip does not expose local-header offsets, prefixes or split-set marks, and trusts
// declared sizes; this scan gives every entry its absolute local-header offset and data range,
// detects bytes before the archive (a self-extracting stub: `prefix` is what has to be added to
// the stored offsets), detects split sets, reads ZIP64 values, the 0x5455 / NTFS times and the
// AES extra, and marks entries whose local header is missing or whose data overlap another
// entry's (the trick of overlapping-entry bombs). No allocation is sized from a declared value:
// the entry list grows as records are actually read.
#pragma once

#include "archive_file.h"
#include "extra_fields.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// Where a central record's header keeps the local-header offset (unless it marks it 0xFFFFFFFF).
inline constexpr std::uint32_t central_offset_field = 42;

struct cd_entry
{
    std::string raw_name;      // the stored bytes
    std::string name;          // decoded to UTF-8 (stored_name.h)
    bool name_escaped = false; // name shows bytes that are not UTF-8 escaped; raw_name is real
    std::string raw_comment;
    std::uint16_t version_made_by = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0; // as stored: 99 for AES
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::uint32_t crc = 0;
    std::uint32_t external_attributes = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t local_offset = 0; // absolute position in the file
    // The central record itself: where it stands (absolute), its size, and where in it the
    // local-header offset is stored (4 bytes at central_offset_field, or 8 in the ZIP64 field).
    std::uint64_t central_offset = 0;
    std::uint32_t central_size = 0;
    std::uint32_t offset_field = 0;
    std::uint32_t disk = 0;
    std::optional<std::int64_t> timestamp_mtime;
    std::optional<std::int64_t> ntfs_mtime;
    bool aes = false;
    std::uint16_t aes_version = 0;
    std::uint16_t aes_method = 0;
    std::uint8_t aes_strength = 0;

    // Filled from the local header.
    bool local_ok = false; // the local header exists and the data fit before the directory
    // The local header repeats the central record's name, method and (unless a data descriptor
    // follows the data) CRC and sizes.
    bool local_agrees = false;
    std::uint64_t data_offset = 0; // absolute
    bool overlaps = false;         // its header or data share bytes with another entry

    bool encrypted() const { return flags & 1; }
    std::uint16_t real_method() const { return aes ? aes_method : method; }
    // AE-2 entries store 0 in the CRC field; the MAC protects them instead.
    bool crc_checked() const { return !(aes && aes_version == 2); }
};

struct cd_archive
{
    std::uint64_t file_size = 0;
    std::uint64_t prefix = 0;    // added to stored offsets (a stub was put before the archive)
    std::uint64_t cd_offset = 0; // absolute
    std::uint64_t cd_size = 0;
    std::uint64_t eocd_offset = 0;
    bool zip64 = false;
    bool split = false; // part of a split (multi-volume) set
    std::string raw_comment;
    std::uint64_t entry_count = 0; // as the end record declares (and the scan confirmed)
    std::vector<cd_entry> entries;
};

enum class scan_status { ok, not_zip, split, read_error };

// Reads the archive. On split, only the end records are filled in.
scan_status scan_archive(archive_file file, cd_archive& out);

// Reads the end records into out, then every central record in order, without keeping them:
// out.entries stays empty and local headers are not read (nor overlaps marked). Each record is
// handed to visit in one entry reused from call to call; visit returns false to stop early (the
// result is then ok). Without visit the records are only checked, names and comments are not
// decoded, and an ok result means the whole directory is readable.
// This is what listing needs: memory does not grow with the number of entries.
scan_status scan_directory(archive_file file, cd_archive& out,
                           const std::function<bool(const cd_entry&)>& visit);

} // namespace tarn
