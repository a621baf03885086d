#include "output_file.h"

#include "confined_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>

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

void output_file::prepare(int dir_fd, std::string leaf, mode_t mode, bool replacing,
                          bool exact_mode)
{
    m_exact_mode = exact_mode;
    discard();
    m_error = 0;
    m_dir = dir_fd;
    m_leaf = std::move(leaf);
    m_mode = mode;
    m_replacing = replacing;
    m_length = 0;
    m_file_size = 0;
}

bool output_file::open_temporary()
{
    m_fd = create_temp_file(m_dir, m_mode, m_temp_name);
    if (m_fd) return true;
    m_temp_name.clear();
    return fail();
}

bool output_file::open_direct(int access)
{
    m_fd.reset(::openat(m_dir, m_leaf.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        m_mode));
    // Something appeared under the name since it was looked at: replace it as any other.
    if (!m_fd && errno != EEXIST) return fail();
    m_direct = static_cast<bool>(m_fd);
    return true;
}

bool output_file::write_whole(std::span<const std::uint8_t> data)
{
    if (!m_fd && !m_replacing && !open_direct(O_WRONLY)) return false;
    return write(data);
}

namespace {

// ext2/3/4, XFS and tmpfs: blocks reserved by fallocate stay the file's until it is written.
bool keeps_reservations(int fd)
{
    struct statfs fs
    {
    };
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // XFS
    case 0x01021994: // tmpfs
        return true;
    default:
        return false;
    }
}

} // namespace

bool output_file::room_for_whole(std::uint64_t size, std::span<std::uint8_t>& target)
{
    target = {};
    if (m_fd || size == 0 || size > SIZE_MAX) return true; // only for a file not begun yet
    if (!m_replacing && !open_direct(O_RDWR)) return false;
    if (!m_fd && !open_temporary()) return false;
    // Without reserved blocks (a file system that cannot, or no room for all the declared size,
    // which may be a lie) the data are written as they come instead: a real lack of space then
    // shows up as a write error, never as a fault inside the mapping. Where blocks are shared
    // and copied on write (btrfs and the like), even reserved ones can run out: only file systems
    // that keep a reservation are written through a mapping.
    if (!keeps_reservations(m_fd.get()) ||
        ::fallocate(m_fd.get(), 0, 0, static_cast<off_t>(size)) != 0)
        return ::ftruncate(m_fd.get(), 0) == 0 || fail();
    m_file_size = m_length = size;
    void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED,
                     m_fd.get(), 0);
    if (p == MAP_FAILED) {
        // The reserved blocks hold zeros; written data will replace them.
        m_file_size = m_length = 0;
        return ::ftruncate(m_fd.get(), 0) == 0 || fail();
    }
    m_map = p;
    m_map_size = static_cast<std::size_t>(size);
    target = {static_cast<std::uint8_t*>(p), m_map_size};
    return true;
}

void output_file::unmap()
{
    if (!m_map) return;
    ::munmap(m_map, m_map_size);
    m_map = nullptr;
    m_map_size = 0;
}

bool output_file::restart()
{
    unmap();
    m_length = 0;
    if (!m_fd) return true;
    if (m_file_size == 0) return true; // nothing written yet
    m_file_size = 0;
    return ::ftruncate(m_fd.get(), 0) == 0 || fail();
}

bool output_file::write(std::span<const std::uint8_t> data)
{
    if (!m_fd && !open_temporary()) return false;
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

bool output_file::commit(std::int64_t mtime)
{
    unmap();
    if (!m_fd && !write_whole({})) return false;
    // Only a file that ends in a hole is shorter on disk than its data.
    if (m_file_size != m_length && ::ftruncate(m_fd.get(), static_cast<off_t>(m_length)) != 0)
        return fail();
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(mtime);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::futimens(m_fd.get(), times); // a file system without times still gets the data
    if (m_exact_mode) ::fchmod(m_fd.get(), m_mode); // as the times: the data matter more
    // A temporary file is renamed while still open: its lock keeps other runs from taking it
    // for a stale one until it has its real name.
    if (!m_direct) {
        if (::renameat(m_dir, m_temp_name.c_str(), m_dir, m_leaf.c_str()) != 0) return fail();
        m_temp_name.clear();
    }
    m_direct = false;
    return ::close(m_fd.release()) == 0 || fail();
}

void output_file::discard()
{
    unmap();
    m_fd.reset();
    if (m_direct) {
        ::unlinkat(m_dir, m_leaf.c_str(), 0);
        m_direct = false;
    }
    if (!m_temp_name.empty()) {
        ::unlinkat(m_dir, m_temp_name.c_str(), 0);
        m_temp_name.clear();
    }
}

} // namespace tarn
