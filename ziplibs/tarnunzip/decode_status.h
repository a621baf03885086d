// How reading one entry's data ended, and the skip reason the caller is told.
#pragma once

#include <cstdint>

namespace tarn {

enum class decode_status {
    ok,
    bad_crc,
    corrupt, // invalid stream, declared size wrong, overlap, missing local header
    need_password,
    wrong_password,
    password_skipped, // the caller gave no (further) password
    unsupported_method,
    unsupported_encryption,
    read_error,  // the archive could not be read
    sink_failed, // writing the output failed (the sink knows why)
    stopped,     // the callback asked to stop
    not_done     // the decode-ahead worker could not do it; decode on the calling thread
};

std::uint8_t skip_reason(decode_status s);

// A failure of the entry's data itself (what a test reports as failed, not as skipped).
bool is_data_failure(decode_status s);

} // namespace tarn
