/*
 * Gives the text shown beside a skipped entry for each TARN_SKIP_* reason; an unlisted reason gets
 * a generic word.
 */
#include "skip_reason.h"

#include "tarn.h"

namespace tarn::cli {

const char* skip_reason_text(uint8_t reason)
{
    switch (reason) {
    case TARN_SKIP_NOT_FOUND:
        return "file not found";
    case TARN_SKIP_UNKNOWN_METHOD:
        return "unknown compression method";
    case TARN_SKIP_BAD_CRC:
        return "CRC does not check out";
    case TARN_SKIP_UP_TO_DATE:
        return "file is already up to date";
    case TARN_SKIP_CANNOT_OPEN:
        return "unable to open file";
    // skip_tally counts this reason separately, so a test run can report it as failed.
    case TARN_SKIP_PASSWORD:
        return "invalid or no password";
    case TARN_SKIP_CORRUPT:
        return "compressed data corrupted";
    default:
        return "skipped";
    }
}

} // namespace tarn::cli
