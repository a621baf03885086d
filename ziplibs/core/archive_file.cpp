/*
 * Serves reads of an archive either from a split_view or by pread on a plain descriptor. read_all
 * repeats read_some until every byte has arrived. size reports the view's joined size, or the
 * descriptor's fstat size.
 */
#include "archive_file.h"

#include "split_view.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

std::int64_t archive_file::read_some(void* into, std::size_t n, std::uint64_t at) const
{
    if (m_view) return m_view->read_some(into, n, at);
    for (;;) {
        ssize_t r = ::pread(m_fd, into, n, static_cast<off_t>(at));
        // A read interrupted by a signal is retried rather than reported as a failure.
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

bool archive_file::read_all(void* into, std::size_t n, std::uint64_t at) const
{
    auto* p = static_cast<std::uint8_t*>(into);
    while (n > 0) {
        std::int64_t r = read_some(p, n, at);
        if (r <= 0) {
            // Reaching the end early sets errno to 0, so callers can tell a short file from an I/O
            // error.
            if (r == 0) errno = 0;
            return false;
        }
        p += r;
        n -= static_cast<std::size_t>(r);
        at += static_cast<std::uint64_t>(r);
    }
    return true;
}

bool archive_file::size(std::uint64_t& out) const
{
    if (m_view) {
        out = m_view->size();
        return true;
    }
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0) return false;
    out = static_cast<std::uint64_t>(st.st_size);
    return true;
}

} // namespace tarn
