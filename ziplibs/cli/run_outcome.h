#pragma once

#include <cstdint>

namespace tarn::cli {

// The skip messages (1060) of one call, by what they mean to the person at the terminal.
struct skip_tally
{
    std::uint64_t unmatched = 0; // reason 0 for a name or mask given: it matched no entry
    std::uint64_t password = 0;  // reason 5: no valid password
    std::uint64_t other = 0;

    void count(std::uint8_t reason, bool names_matched_by_reason_0);
};

// The result code a program reports for a call: while testing, an entry that could not be opened
// for want of the right password has failed its test (200), as a damaged one would.
std::uint32_t reported_result(std::uint32_t result, const skip_tally& skips, bool testing);

// Status 11 when the only trouble was names that matched nothing (as unzip exits), otherwise
// the result code over ten (exit_status.h).
int run_exit_status(std::uint32_t reported, const skip_tally& skips);

} // namespace tarn::cli
