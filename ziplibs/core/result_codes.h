// Result codes of both library entries (low 16 bits of the returned value).
// The caller turns each into one verdict and one text, so a code means the same in every
// operation; the comments say when the libraries give it.
#pragma once

#include <cstdint>

namespace tarn::result {

inline constexpr std::uint32_t ok = 0;
inline constexpr std::uint32_t nothing_to_do = 10; // no names matched, freshen found nothing
inline constexpr std::uint32_t skipped = 40;       // some entries skipped, each sent with 1060
inline constexpr std::uint32_t no_archive = 100;   // the archive does not exist
inline constexpr std::uint32_t bad_archive = 110;  // not a zip, central directory unreadable
inline constexpr std::uint32_t no_memory = 120;
inline constexpr std::uint32_t disk_full = 150;       // ENOSPC or EDQUOT while writing
inline constexpr std::uint32_t corrupt_data = 160;    // corrupt data that cannot be skipped
inline constexpr std::uint32_t locked = 180;          // another program holds the archive lock
inline constexpr std::uint32_t aborted = 190;         // the callback answered 1
inline constexpr std::uint32_t test_failed = 200;     // at least one entry failed its test
inline constexpr std::uint32_t nothing_tested = 210;  // no entry was tested
inline constexpr std::uint32_t temp_failed = 280;     // temporary archive cannot be created
inline constexpr std::uint32_t removes_parent = 350;  // -m would remove the archive's folder
inline constexpr std::uint32_t repeated_names = 370;  // -j made two stored names equal
inline constexpr std::uint32_t no_file_entries = 380; // archive date: no file entries
inline constexpr std::uint32_t no_access = 400;       // no access, unknown switch, bad arguments
inline constexpr std::uint32_t split_archive = 410;   // a split set without -!
inline constexpr std::uint32_t bad_version = 500;     // interface version other than 100

} // namespace tarn::result
