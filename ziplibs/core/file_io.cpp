/*
 * Holds POSIX file helpers for the writing side. There are loops that repeat a read or write until
 * every byte has moved, retrying on EINTR, and a kernel copy with a buffered fallback built on
 * those loops. There are also string-based path splitting and link following, a folder sync and a
 * cleanup of a folder's files.
 */
#include "file_io.h"

#include "result_codes.h"
#include "unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarn {

bool write_all(int fd, const void* data, std::size_t size)
{
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write makes no progress, so it ends the loop as a failure instead of
        // spinning.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool pwrite_all(int fd, const void* data, std::size_t size, std::uint64_t offset)
{
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool pread_all(int fd, void* data, std::size_t size, std::uint64_t offset)
{
    auto p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // A read of zero bytes is the end of the file; errno 0 lets a caller tell a file shorter
        // than expected from an I/O error.
        if (n == 0) errno = 0;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

namespace {

bool copy_through_buffer(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                         std::uint64_t size)
{
    // The buffer is at most 1 MiB and never larger than the copy: a 10-byte copy allocates 10
    // bytes, and a zero-byte copy allocates nothing and never loops.
    std::vector<char> buf(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1u << 20)));
    for (std::uint64_t done = 0; done < size;) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size - done));
        if (!pread_all(from, buf.data(), n, from_offset + done) ||
            !pwrite_all(to, buf.data(), n, to_offset + done))
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool copy_range(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                std::uint64_t size)
{
    // copy_file_range moves in and out forward by what it copied, so after a partial kernel copy
    // the buffered fallback resumes where the kernel stopped, with size holding what is left.
    auto in = static_cast<off_t>(from_offset), out = static_cast<off_t>(to_offset);
    while (size > 0) {
        ssize_t n = ::copy_file_range(
            from, &in, to, &out,
            static_cast<std::size_t>(std::min<std::uint64_t>(size, 1ull << 30)), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) { // the source ends early
            errno = 0;
            return false;
        }
        if (n < 0) {
            // Not offered between these two files (another file system, an old kernel...): the
            // rest goes through a buffer. Real failures (a full disk) fail there again.
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                errno == EBADF || errno == EPERM || errno == ETXTBSY)
                return copy_through_buffer(from, static_cast<std::uint64_t>(in), to,
                                           static_cast<std::uint64_t>(out), size);
            return false;
        }
        size -= static_cast<std::uint64_t>(n);
    }
    return true;
}

std::string folder_of(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    // "a" gives ".", "/a" gives "/" and "x/y/z" gives "x/y".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string real_file_path(const std::string& path)
{
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (real) return real.get();
    // realpath fails on a link whose target does not exist yet: follow such links by hand.
    std::string p = path;
    for (int depth = 0; depth < 40; ++depth) { // as many as the kernel follows
        char target[PATH_MAX];
        ssize_t n = ::readlink(p.c_str(), target, sizeof target);
        // readlink fails on a path that is not a link, which ends the chain: the last path reached
        // is returned, or the original when it was never a link. A result that fills the whole
        // buffer may be cut short, so that stops the walk too.
        if (n < 0 || static_cast<std::size_t>(n) == sizeof target) return depth ? p : path;
        std::string t(target, static_cast<std::size_t>(n));
        // A relative target is read against the folder that holds the link.
        p = t.front() == '/' ? t : folder_of(p) + "/" + t;
    }
    return path;
}

std::string base_name_of(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sync_folder(const std::string& folder)
{
    unique_fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && ::fsync(fd.get()) == 0;
}

std::uint32_t write_error_code(int error)
{
    return (error == ENOSPC || error == EDQUOT || error == EFBIG) ? result::disk_full
                                                                  : result::no_access;
}

void remove_files_in(const std::string& folder)
{
    // O_NOFOLLOW keeps a link standing in place of the folder itself from being followed.
    unique_fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!dir) return;
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate while dir stays open for the fstatat and unlinkat calls by name.
    DIR* listing = ::fdopendir(::dup(dir.get()));
    if (!listing) return;
    while (dirent* d = ::readdir(listing)) {
        struct stat st
        {
        };
        // With AT_SYMLINK_NOFOLLOW a link to a folder counts as a link, so it is unlinked rather
        // than kept. Entries that vanish in the meantime are passed over, and "." and ".." are
        // folders, so they stay.
        if (::fstatat(dir.get(), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode)) ::unlinkat(dir.get(), d->d_name, 0);
    }
    ::closedir(listing);
}

} // namespace tarn
