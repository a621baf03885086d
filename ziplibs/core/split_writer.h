// Lays a finished ordinary archive out again as a split set: volumes name.z01, name.z02 ... and
// last name.zip, the form split_view reads.
//
// Local headers and central records never straddle two volumes, entry data may; the end records
// stay together in the last volume. The first volume begins with the split mark (PK 7 8); the
// disk numbers and offsets of the central records and end records are rewritten to the volume
// they fall on. Every volume is written under a temporary name beside the archive and gets its
// final name once full; the last one replaces the archive only when the whole set is written.
// On failure or a stop, the volumes this run wrote and can still reach are removed.
#pragma once

#include "cdscan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarn {

struct split_settings
{
    std::string archive; // the last volume's path
    // The room of the volume about to be started (its disk counted from 0), 0 when none is
    // left; asked once per volume.
    std::function<std::uint64_t(std::uint32_t disk)> room;
    // Called before a volume after the first is started, with its number (2 for name.z02 ...);
    // false stops. Null: the volumes follow each other in the same folder.
    std::function<bool(std::uint32_t number)> next_disk;
};

// source: the ordinary archive (scanned into `archive`). Returns the result code: 0, 150 (no
// room), 190 (stopped), 400 (cannot write), 110 (the source does not read back).
std::uint32_t write_split_set(int source, const cd_archive& archive,
                              const split_settings& settings);

} // namespace tarn
