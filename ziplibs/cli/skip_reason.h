#pragma once

#include <cstdint>

namespace tarn::cli {

// The text shown beside a skipped entry for a TARN_SKIP_* reason.
const char* skip_reason_text(uint8_t reason);

} // namespace tarn::cli
