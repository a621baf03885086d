// Keeps a shared file mapping from filling the process's resident memory while a long call
// (a whole-entry decode) writes through it.
//
// The pages of a file mapped shared belong to the file: dropping them from the mapping
// (MADV_DONTNEED) loses nothing, it only unmaps them; a later touch maps the file's page again,
// with what was written to it. A decode of a 100 MB entry into its file would otherwise count
// every page of the file as the process's own memory until it ends. While a page_trimmer lives, a
// thread drops the mapping's pages every few milliseconds; the writer refaults only the few it
// still touches (the decoder's 32 KiB window). Only for MAP_SHARED file mappings: private or
// anonymous memory would lose its contents.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

namespace tarn {

class page_trimmer
{
public:
    explicit page_trimmer(std::span<std::uint8_t> shared_file_mapping);
    ~page_trimmer();
    page_trimmer(const page_trimmer&) = delete;
    page_trimmer& operator=(const page_trimmer&) = delete;

private:
    std::span<std::uint8_t> m_mapping;
    std::mutex m_mutex;
    std::condition_variable m_stop_changed;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace tarn
