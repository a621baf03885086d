// What an entry is, as the libraries report and extract it.
//
// Time: the 0x5455 field when present, else the NTFS field, else the DOS fields read as local
// time. Attributes: the DOS attribute byte, or for entries made on Unix the directory bit from
// the mode, read-only without owner write and hidden when the last name part begins with '.'.
// A name ending in '/' is always a folder. Links are only recognised from a Unix mode.
#pragma once

#include "cdscan.h"

#include <cstdint>
#include <optional>

namespace tarn {

std::int64_t entry_mtime(const cd_entry& e);
std::uint32_t entry_attributes(const cd_entry& e);
bool entry_is_directory(const cd_entry& e);
bool entry_is_symlink(const cd_entry& e);
// The permission bits to give an extracted file or folder, when the entry carries a Unix mode:
// the rwx bits only (no set-user-ID, set-group-ID or sticky bit).
std::optional<std::uint32_t> entry_unix_permissions(const cd_entry& e);
// The name to create on disk: the stored bytes where the name only shows them escaped.
std::string entry_disk_name(const cd_entry& e);
// Whether '\' separates folders and drive letters count in the entry's name (made on DOS).
bool entry_uses_dos_names(const cd_entry& e);
// Space saved in percent, 0..100; 0 for empty entries and for entries that grew.
std::uint8_t compression_ratio(std::uint64_t size, std::uint64_t compressed_size);

} // namespace tarn
