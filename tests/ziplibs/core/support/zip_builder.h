// Builds small zip archives byte by byte, for the hostile and damaged cases real tools do not
// write: lying sizes, overlapping entries, odd names, links, prefixes, split marks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn_test {

struct crafted_entry
{
    std::string name;
    std::string content;  // the uncompressed bytes
    bool deflate = false; // compress content with raw deflate
    std::uint16_t flags = 0;
    std::uint16_t made_by = 0x031E; // made on Unix, zip version 3.0
    std::uint32_t external = 0100644u << 16;
    std::uint16_t dos_time = 0x6000; // 12:00:00
    std::uint16_t dos_date = 0x5821; // 2024-01-01
    std::string extra;               // central and local
    std::optional<std::uint64_t> declared_size;
    std::optional<std::uint32_t> declared_crc;
    std::optional<std::size_t>
        same_data_as; // index of an earlier entry whose local header to reuse
    std::uint16_t disk = 0;
    std::optional<std::uint16_t> method; // stored as given, whatever the data are
    bool zip64_offset = false; // the central record keeps its offset in a ZIP64 extra field
};

struct crafted_archive
{
    std::vector<crafted_entry> entries;
    std::string comment;
    std::string prefix;          // bytes before the archive (offsets not adjusted)
    std::uint16_t eocd_disk = 0; // non-zero marks a split set
};

std::string build_zip(const crafted_archive& archive);

std::string raw_deflate(const std::string& data);
std::uint32_t crc_of(const std::string& data);

// Extra field blocks.
std::string ut_extra(std::int32_t mtime);
std::string ntfs_extra(std::int64_t unix_mtime);

} // namespace tarn_test
