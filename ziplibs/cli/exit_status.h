#pragma once

#include <cstdint>

namespace tarn::cli {

// The exit status of a program for a library result code. Result codes are multiples of ten
// (10 … 500), so the status is the code divided by ten: every code keeps a status of its own
// below 128, which a shell reserves for signals. 0 stays 0; anything else is at least 1.
int exit_status(uint32_t result_code);

// Result code a program reports for a command line it cannot use (the library's code for an
// unknown switch).
inline constexpr uint32_t usage_error_code = 400;

} // namespace tarn::cli
