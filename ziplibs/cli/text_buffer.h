#pragma once

#include <cstddef>
#include <string_view>

namespace tarn::cli {

// Copies text into a fixed buffer of `capacity` bytes as a terminated string, cut at a character
// boundary so a long UTF-8 answer never ends in half a character. Returns the bytes copied.
size_t copy_to_buffer(char* buffer, size_t capacity, std::string_view text);

} // namespace tarn::cli
