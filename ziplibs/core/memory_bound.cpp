/*
 * Computes the decode memory limits. An environment override in whole MiB takes precedence on
 * every call; otherwise a share of physical memory is worked out once and cached.
 */
#include "memory_bound.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace tarn {

namespace {

constexpr std::uint64_t mib = 1ull << 20;

std::uint64_t physical_memory()
{
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

} // namespace

std::uint64_t entry_memory_bound()
{
    if (const char* set = std::getenv("TARN_DECODE_MEMORY_MIB")) {
        char* end = nullptr;
        unsigned long long value = std::strtoull(set, &end, 10);
        if (end != set && *end == '\0' && value >= 1 && value <= (1ull << 20)) return value * mib;
    }
    // With 16 GiB of memory the share is 512 MiB, which clamps to 256 MiB; when sysconf fails, 0
    // clamps to 32 MiB.
    static const std::uint64_t share =
        std::clamp<std::uint64_t>(physical_memory() / 32, 32 * mib, 256 * mib);
    return share;
}

std::uint64_t pipeline_memory_bound()
{
    return 2 * entry_memory_bound();
}

} // namespace tarn
