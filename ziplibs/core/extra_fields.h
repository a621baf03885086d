// The extra fields of a central-directory record that the libraries use.
//
// parse_extra_fields walks the blocks of one extra area and stops quietly at a block whose
// length runs past the end (hostile or damaged archives); the fields found until then count.
// ZIP64 values are read only for the header fields that hold their 0xFFFF / 0xFFFFFFFF mark,
// in the order the format fixes (size, compressed size, offset, disk).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarn {

inline constexpr std::uint16_t extra_zip64 = 0x0001;
inline constexpr std::uint16_t extra_ntfs = 0x000a;
inline constexpr std::uint16_t extra_timestamp = 0x5455;
inline constexpr std::uint16_t extra_unicode_path = 0x7075;
inline constexpr std::uint16_t extra_aes = 0x9901;

struct zip64_needs
{
    bool size = false;
    bool compressed_size = false;
    bool offset = false;
    bool disk = false;
};

struct extra_values
{
    std::optional<std::uint64_t> size;
    std::optional<std::uint64_t> compressed_size;
    std::optional<std::uint64_t> offset;
    std::size_t offset_position = 0; // with offset: where its 8 bytes stand in the extra area
    std::optional<std::uint32_t> disk;
    std::optional<std::int64_t> timestamp_mtime; // 0x5455, seconds since 1970 UTC
    std::optional<std::int64_t> ntfs_mtime;      // 0x000a, converted to seconds since 1970
    bool aes = false;
    std::uint16_t aes_version = 0;           // 1: AE-1 (CRC checked), 2: AE-2 (CRC field is 0)
    std::uint8_t aes_strength = 0;           // 1, 2, 3: 128, 192, 256 bits
    std::uint16_t aes_method = 0;            // the real compression method
    std::optional<std::string> unicode_path; // only when its CRC matches the stored name
};

extra_values parse_extra_fields(std::span<const std::uint8_t> extra, const zip64_needs& needs,
                                std::span<const std::uint8_t> raw_name);

} // namespace tarn
