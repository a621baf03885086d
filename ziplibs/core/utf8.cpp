/*
 * UTF-8 helpers built on one strict decoder, sequence. valid and decode walk text with it, valid
 * rejecting and decode replacing each bad byte. append encodes one code point, fold_case
 * lowercases letters in a few scripts, and truncate shortens text without cutting a character.
 */
#include "utf8.h"

namespace tarn::utf8 {

namespace {

// Length of the sequence starting at text[i] and its code point, or 0 when it is not valid
// (overlong forms, surrogates and values beyond U+10FFFF are not).
std::size_t sequence(std::string_view text, std::size_t i, char32_t& cp)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // The lead byte's high bits give the length and initial payload bits; min is the smallest code
    // point that needs that length. Example: C0 80 decodes to 0, which is below 0x80, so it is
    // rejected as overlong.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

} // namespace

bool valid(std::string_view text)
{
    char32_t cp;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = sequence(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// An invalid byte yields U+FFFD and advances by one byte, so each bad byte gives one replacement.
std::vector<char32_t> decode(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = sequence(text, i, cp);
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

// Chooses the shortest form by range; for example, U+00E9 becomes C3 A9. The code point is not
// checked.
void append(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Maps capitals to small letters for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic;
// everything else is returned unchanged. Example: 0xC9 becomes 0xE9, while 0xD7 is excluded and
// stays.
char32_t fold_case(char32_t cp)
{
    if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
    if (cp < 0xC0) return cp;
    if (cp <= 0xDE && cp != 0xD7) return cp + 0x20; // Latin-1 capitals
    if (cp == 0x178) return 0xFF;
    // The listed exceptions are left unchanged. Example: 0x100 (even) becomes 0x101, and 0x139, in
    // an odd-capital range, becomes 0x13A.
    if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
        // Latin Extended-A pairs capitals and small letters as even/odd (or odd/even) neighbours.
        bool odd_capitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        if (odd_capitals) return (cp % 2 == 1) ? cp + 1 : cp;
        return (cp % 2 == 0) ? cp + 1 : cp;
    }
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 0x20; // Greek
    if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;                // Cyrillic
    // 0x400 to 0x40F map to 0x450 to 0x45F.
    if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
    return cp;
}

std::string_view truncate(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    // Backs up over continuation bytes so the cut lands before a lead byte; text[end] is in range
    // because end starts at max_bytes, which is below the size. Example: C3 A9 with max_bytes 1
    // backs up to 0 and returns an empty view.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace tarn::utf8
