// The last look at a central directory libzip has written, before the change is committed.
//
// Two things are mended there by writing the directory anew (the entries' data stay put):
// - An add whose file could not be read after all has already handed libzip an (empty) entry for
//   it. Rather than writing everything again, its record is left out: the local header stays
//   behind as unused bytes between entries, which readers going by the directory never look at.
// - libzip writes a size or offset of exactly 0xFFFFFFFF as it is, though that value means "see
//   the ZIP64 field", and leaves it out of the ZIP64 field: such records get the ZIP64 values.
// The end records are written anew too, ZIP64 ones wherever a value reaches its field's limit.
#pragma once

#include "archive_output.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tarn {

// Rewrites the central directory and end records of the archive written so far through out,
// without the records whose stored name is in `dropped`. Returns how many records remain, or
// nullopt when the written archive cannot be read back (the output's failure is then set
// where there was one).
std::optional<std::uint64_t> drop_directory_records(archive_output& out,
                                                    const std::set<std::string>& dropped);

} // namespace tarn
