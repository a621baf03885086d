/*
 * Drops a shared file mapping's pages on a background thread every 8 ms until the object is
 * destroyed.
 */
#include "page_trimmer.h"

#include <chrono>
#include <sys/mman.h>

namespace tarn {

namespace {

// At about 1 GB/s of output, 8 MB between trims.
constexpr std::chrono::milliseconds trim_interval{8};

} // namespace

page_trimmer::page_trimmer(std::span<std::uint8_t> shared_file_mapping)
    : m_mapping(shared_file_mapping)
{
    m_thread = std::thread([this] {
        std::unique_lock lock(m_mutex);
        // The predicate makes wait_for return true only once m_stop is set; each timeout instead
        // trims the whole mapping.
        while (!m_stop_changed.wait_for(lock, trim_interval, [this] { return m_stop; }))
            ::madvise(m_mapping.data(), m_mapping.size(), MADV_DONTNEED);
    });
}

page_trimmer::~page_trimmer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stop_changed.notify_all();
    m_thread.join();
}

} // namespace tarn
