/*
 * Kills the process with SIGKILL when WINTARN_TEST_CRASH_AT equals the stage name it reaches.
 */
#include "crash_point.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace tarn {

void crash_point(const char* stage)
{
    const char* wanted = std::getenv("WINTARN_TEST_CRASH_AT");
    if (wanted && std::strcmp(wanted, stage) == 0) std::raise(SIGKILL);
}

} // namespace tarn
