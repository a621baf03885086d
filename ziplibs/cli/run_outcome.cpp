/*
 * Derives what a run reports from the library result and the tallied skips; reported_result runs
 * first, and run_exit_status works from its output.
 */
#include "run_outcome.h"

#include "exit_status.h"
#include "tarn.h"

namespace tarn::cli {

namespace {

constexpr std::uint32_t some_skipped = 40;
constexpr std::uint32_t none_tested = 210;
constexpr std::uint32_t test_failed = 200;
constexpr int names_not_matched_status = 11;

} // namespace

void skip_tally::count(std::uint8_t reason, bool names_matched_by_reason_0)
{
    if (reason == TARN_SKIP_NOT_FOUND && names_matched_by_reason_0)
        ++unmatched;
    else if (reason == TARN_SKIP_PASSWORD)
        ++password;
    else
        ++other;
}

std::uint32_t reported_result(std::uint32_t result, const skip_tally& skips, bool testing)
{
    // Example: testing with a missing password gives 40 or 210; any password skip turns it into
    // 200, which is exit status 20.
    if (testing && skips.password > 0 && (result == some_skipped || result == none_tested))
        return test_failed;
    return result;
}

int run_exit_status(std::uint32_t reported, const skip_tally& skips)
{
    // A single password skip or other skip keeps status 4.
    if (reported == some_skipped && skips.unmatched > 0 && skips.password == 0 && skips.other == 0)
        return names_not_matched_status;
    return exit_status(reported);
}

} // namespace tarn::cli
