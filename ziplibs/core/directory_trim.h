// Taking entries out of a freshly written archive by its central directory alone.
//
// An add whose file could not be read after all has already handed libzip an (empty) entry for
// it. Rather than writing everything again, the central directory is written anew without the
// records of such entries: their local headers stay behind as unused bytes between entries,
// which readers going by the central directory never look at.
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
