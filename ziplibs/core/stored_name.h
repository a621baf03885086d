// Stored names and comments as text.
//
// Reading: general-purpose bit 11 set means UTF-8; otherwise a valid Unicode Path extra field
// (0x7075, its CRC matching the stored bytes) wins; otherwise bytes that are valid UTF-8 are
// taken as UTF-8 (Unix tools store them so without the flag); anything else is code page 437.
// A NUL inside a stored name becomes '_', so the name survives as a C string.
// decode_entry_name adds the rules of the host that made the entry (the high byte of "version
// made by"): DOS, OS/2, Windows and NTFS tools separate folders with '\' too (it becomes '/') and
// mean code page 437 without the flag; every other host (Unix above all) keeps '\' and ':' as
// ordinary characters and its unflagged bytes as they are: valid UTF-8 stays, and each byte that
// is not UTF-8 is shown escaped as "\xNN" (the file on disk keeps the byte itself).
// Writing: a name needs bit 11 when it holds any byte above 0x7F.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

inline constexpr std::uint16_t flag_utf8 = 0x0800;

std::string decode_stored_text(std::string_view raw, std::uint16_t flags);

std::string decode_stored_name(std::string_view raw, std::uint16_t flags,
                               const std::optional<std::string>& unicode_path);

struct entry_name
{
    std::string name;
    bool escaped = false; // bytes that are not UTF-8 were escaped: the raw name is the real one
};

bool made_on_dos_host(std::uint16_t version_made_by);

entry_name decode_entry_name(std::string_view raw, std::uint16_t flags,
                             const std::optional<std::string>& unicode_path,
                             std::uint16_t version_made_by);

bool needs_utf8_flag(std::string_view name);

} // namespace tarn
