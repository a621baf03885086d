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
    if (!(flags & flag_utf8) && unicode_path && utf8::valid(*unicode_path))
        name = *unicode_path;
    else
        name = decode_stored_text(raw, flags);
    std::replace(name.begin(), name.end(), '\0', '_');
    return name;
}

bool needs_utf8_flag(std::string_view name)
{
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace tarn
