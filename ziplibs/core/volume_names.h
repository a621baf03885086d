// The names of a split set's volumes: name.z01, name.z02 ... and last the archive's own name
// (usually name.zip). Disks are counted from 0; the disk number of the last volume is the number
// of volumes before it.
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

// The volume of `disk` (not the last) of the set whose last volume is `last`: the extension's
// first letter keeps its case (name.ZIP -> name.Z01); past 99 the number grows (name.z100).
std::string volume_name(const std::string& last, std::uint32_t disk);

} // namespace tarn
