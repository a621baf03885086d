#include "output_file.h"

#include "confined_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarn {

namespace {

constexpr std::size_t hole_block = 64 * 1024;

bool all_zero(const std::uint8_t* p, std::size_t n)
{
    return n > 0 && p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0;
}

} // namespace

bool output_file::fail()
{
    if (m_error == 0) m_error = errno ? errno : EIO;
    return false;
}

bool output_file::create(int dir_fd, mode_t mode)
{
    discard();
    m_error = 0;
    m_dir = dir_fd;
    m_length = 0;
    m_file_size = 0;
    m_fd = create_temp_file(dir_fd, mode, m_temp_name);
    if (!m_fd) {
        m_temp_name.clear();
        return fail();
    }
    return true;
}

bool output_file::restart()
{
    if (!m_fd) return false;
    m_length = 0;
    if (m_file_size == 0) return true; // nothing written yet
    m_file_size = 0;
    return ::ftruncate(m_fd.get(), 0) == 0 || fail();
}

bool output_file::write(std::span<const std::uint8_t> data)
{
    if (!m_fd) return false;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t block = std::min(hole_block, data.size() - pos);
        if (all_zero(data.data() + pos, block)) {
            pos += block;
            m_length += block;
            continue;
        }
        // Write the whole run of blocks that are not holes in one call.
        std::size_t run = block;
        while (pos + run < data.size()) {
            std::size_t next = std::min(hole_block, data.size() - pos - run);
            if (all_zero(data.data() + pos + run, next)) break;
            run += next;
        }
        std::size_t done = 0;
        while (done < run) {
            ssize_t n = ::pwrite(m_fd.get(), data.data() + pos + done, run - done,
                                 static_cast<off_t>(m_length + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail();
            done += static_cast<std::size_t>(n);
            m_file_size = std::max(m_file_size, m_length + done);
        }
        pos += run;
        m_length += run;
    }
    return true;
}

bool output_file::commit(const std::string& leaf, std::int64_t mtime)
{
    if (!m_fd) return false;
    // Only a file that ends in a hole is shorter on disk than its data.
    if (m_file_size != m_length && ::ftruncate(m_fd.get(), static_cast<off_t>(m_length)) != 0)
        return fail();
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(mtime);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::futimens(m_fd.get(), times); // a file system without times still gets the data
    if (::close(m_fd.release()) != 0) return fail();
    if (::renameat(m_dir, m_temp_name.c_str(), m_dir, leaf.c_str()) != 0) return fail();
    m_temp_name.clear();
    return true;
}

void output_file::discard()
{
    m_fd.reset();
    if (!m_temp_name.empty()) {
        ::unlinkat(m_dir, m_temp_name.c_str(), 0);
        m_temp_name.clear();
    }
}

} // namespace tarn
