// Reading a split set (name.z01, name.z02 ... and name.zip holding the central directory) as
// one archive: the segments are copied, in order, into one unnamed temporary file whose
// central-directory records, end records and ZIP64 fields are rewritten to single-disk offsets.
// The file vanishes when its descriptor is closed; reopen it through joined_path() (a
// /proc/self/fd path) to get independent file positions, e.g. one per thread.
#pragma once

#include "unique_fd.h"

#include <string>

namespace tarn {

enum class join_status { ok, missing_segment, not_split, damaged, no_space, cannot_write };

// last_segment: the file holding the end records (usually name.zip).
join_status join_split_set(const std::string& last_segment, unique_fd& joined);

std::string joined_path(const unique_fd& joined);

} // namespace tarn
