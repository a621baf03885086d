#pragma once

#include <cstdint>

namespace tarn::cli {

// A short description of a library result code, for the line a program prints when it fails.
const char* result_text(uint32_t code);

} // namespace tarn::cli
