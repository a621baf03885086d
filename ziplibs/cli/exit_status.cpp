/*
 * Examples: code 400 exits 40, code 5 exits 1, code 2000 exits 127.
 */
#include "exit_status.h"

namespace tarn::cli {

int exit_status(uint32_t result_code)
{
    if (result_code == 0) return 0;
    const uint32_t status = result_code / 10;
    if (status == 0) return 1;
    if (status > 127) return 127;
    return static_cast<int>(status);
}

} // namespace tarn::cli
