/*
 * Sets TZ to the local zone file when unset, then loads it.
 */
#include "timezone_cache.h"

#include <cstdlib>
#include <ctime>

namespace tarn::cli {

void keep_timezone_loaded()
{
    if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

} // namespace tarn::cli
