// The records that close an archive: the ZIP64 end record and its locator when a count, size or
// offset does not fit the classic fields, then the classic end record with the archive comment
// (cut at 65,535 bytes, all the field can say). Offsets are relative to the archive's start.
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

std::string end_records(std::uint64_t entries, std::uint64_t directory_offset,
                        std::uint64_t directory_size, const std::string& comment);

} // namespace tarn
