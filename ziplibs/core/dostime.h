// DOS date and time, read and written in the local time zone of the reader (as the format has
// no zone), and the comparison rule of freshen and update.
//
// A DOS value packs the date in the upper 16 bits: year-1980 (7 bits), month, day; the time in
// the lower: hours, minutes, seconds/2. Writing rounds odd seconds up, like Info-ZIP, so a
// file's DOS time is never older than the file; times outside 1980..2107 are clamped.
#pragma once

#include <cstdint>

namespace tarn {

std::int64_t dos_to_unix(std::uint16_t dos_date, std::uint16_t dos_time);
std::uint32_t unix_to_dos(std::int64_t t);

// The seconds the two stamps may differ and still count as the same time: DOS stores even
// seconds only.
inline constexpr std::int64_t time_tolerance = 2;
inline bool newer_than(std::int64_t a, std::int64_t b)
{
    return a - b > time_tolerance;
}

} // namespace tarn
