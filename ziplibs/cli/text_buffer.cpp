#include "text_buffer.h"

#include <cstring>

namespace tarn::cli {

size_t copy_to_buffer(char* buffer, size_t capacity, std::string_view text)
{
    if (capacity == 0) return 0;
    size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    if (length < text.size()) {
        // Step back over continuation bytes (10xxxxxx) so the cut lands before a lead byte.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

} // namespace tarn::cli
