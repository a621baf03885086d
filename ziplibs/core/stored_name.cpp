/*
 * Turns the raw bytes of stored names and comments into UTF-8 text. decode_stored_text chooses
 * between UTF-8 and CP437 by validity alone. decode_stored_name adds the Unicode Path value and
 * the NUL rule. decode_entry_name puts the host rules in front of those, and needs_utf8_flag
 * serves the writing side.
 */
#include "stored_name.h"

#include "cp437.h"
#include "utf8.h"

#include <algorithm>

namespace tarn {

std::string decode_stored_text(std::string_view raw, std::uint16_t flags)
{
    (void)flags; // bit 11 and valid UTF-8 give the same answer: an invalid flagged text is CP437
    if (utf8::valid(raw)) return std::string(raw);
    return cp437_to_utf8(raw);
}

std::string decode_stored_name(std::string_view raw, std::uint16_t flags,
                               const std::optional<std::string>& unicode_path)
{
    std::string name;
    // The Unicode Path value is taken only when bit 11 is clear and the value is valid UTF-8; with
    // the flag set, the raw bytes are decoded.
    if (!(flags & flag_utf8) && unicode_path && utf8::valid(*unicode_path))
        name = *unicode_path;
    else
        name = decode_stored_text(raw, flags);
    std::replace(name.begin(), name.end(), '\0', '_');
    return name;
}

namespace {

// The length of the UTF-8 character starting at text[i], 0 when the bytes there are not one.
std::size_t utf8_char_length(std::string_view text, std::size_t i)
{
    // The lead byte gives the length (for example, 0xC3 >> 5 == 6 gives 2). The n bytes are then
    // checked by utf8::valid, so overlong forms and surrogates count as no character. The caller
    // keeps i below text.size().
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80         ? 1
                    : (lead >> 5) == 6  ? 2
                    : (lead >> 4) == 14 ? 3
                    : (lead >> 3) == 30 ? 4
                                        : 0;
    if (n == 0 || i + n > text.size()) return 0;
    return utf8::valid(text.substr(i, n)) ? n : 0;
}

std::string escape_invalid_utf8(std::string_view raw)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size() + 8);
    for (std::size_t i = 0; i < raw.size();) {
        if (std::size_t n = utf8_char_length(raw, i)) {
            out.append(raw.substr(i, n));
            i += n;
            continue;
        }
        // Each byte that does not start a valid character becomes four characters of uppercase
        // hex; a lone 0xE9 becomes "\xE9".
        auto b = static_cast<unsigned char>(raw[i++]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

} // namespace

bool made_on_dos_host(std::uint16_t version_made_by)
{
    // The host is the high byte of "version made by".
    switch (version_made_by >> 8) {
    case 0:  // MS-DOS and FAT file systems
    case 6:  // OS/2 HPFS
    case 11: // NTFS
    case 14: // VFAT
        return true;
    default:
        return false;
    }
}

entry_name decode_entry_name(std::string_view raw, std::uint16_t flags,
                             const std::optional<std::string>& unicode_path,
                             std::uint16_t version_made_by)
{
    entry_name out;
    bool dos = made_on_dos_host(version_made_by);
    // A flagged name, or one with a valid Unicode Path, goes through decode_stored_name. Unflagged
    // names from DOS-family hosts are read as CP437 even if they happen to be valid UTF-8, and
    // names from other hosts stay raw when valid or are escaped.
    if ((flags & flag_utf8) || (unicode_path && utf8::valid(*unicode_path))) {
        out.name = decode_stored_name(raw, flags, unicode_path);
    } else if (dos) {
        out.name = cp437_to_utf8(raw);
    } else if (utf8::valid(raw)) {
        out.name = std::string(raw);
    } else {
        out.name = escape_invalid_utf8(raw);
        out.escaped = true;
    }
    // '\' becomes '/' only for DOS-family hosts.
    if (dos) std::replace(out.name.begin(), out.name.end(), '\\', '/');
    std::replace(out.name.begin(), out.name.end(), '\0', '_');
    return out;
}

bool needs_utf8_flag(std::string_view name)
{
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace tarn
