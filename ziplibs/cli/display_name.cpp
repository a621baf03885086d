/*
 * Rewrites archive text for the terminal, showing each control byte in caret notation;
 * display_text also keeps tabs and newlines and drops the CR of each CR LF pair.
 */
#include "display_name.h"

namespace tarn::cli {

namespace {

void append_shown(std::string& shown, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Example: ESC 0x1b XOR 0x40 is 0x5b, shown as '^['; DEL gives '^?'. Bytes 0x80 and up pass
    // through unchanged.
    if (byte < 0x20 || byte == 0x7f) {
        shown += '^';
        shown += static_cast<char>(byte ^ 0x40);
    } else {
        shown += c;
    }
}

} // namespace

std::string display_name(std::string_view stored_name)
{
    std::string shown;
    shown.reserve(stored_name.size());
    for (const char c : stored_name)
        append_shown(shown, c);
    return shown;
}

std::string display_text(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\t')
            shown += c;
        else
            append_shown(shown, c);
    }
    return shown;
}

} // namespace tarn::cli
