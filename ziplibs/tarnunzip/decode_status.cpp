/*
 * Maps each decode_status to the skip reason the caller is told, and tells failures of the entry's
 * own data apart from every other outcome.
 */
#include "decode_status.h"

#include <tarn.h>

namespace tarn {

std::uint8_t skip_reason(decode_status s)
{
    switch (s) {
    case decode_status::bad_crc:
        return TARN_SKIP_BAD_CRC;
    case decode_status::unsupported_method:
        return TARN_SKIP_UNKNOWN_METHOD;
    case decode_status::need_password:
    case decode_status::wrong_password:
    case decode_status::password_skipped:
    case decode_status::unsupported_encryption:
        return TARN_SKIP_PASSWORD;
    case decode_status::sink_failed:
        return TARN_SKIP_CANNOT_OPEN;
    // Every other status, including corrupt, read_error, stopped, not_done and ok, is reported as
    // corrupt.
    default:
        return TARN_SKIP_CORRUPT;
    }
}

bool is_data_failure(decode_status s)
{
    return s == decode_status::bad_crc || s == decode_status::corrupt ||
           s == decode_status::read_error;
}

} // namespace tarn
