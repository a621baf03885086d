#include "archive_lock.h"

#include "file_io.h"
#include "result_codes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace tarn {

namespace {

bool same_file(int fd, const std::string& path)
{
    struct stat a
    {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string lock_file_path(const std::string& archive)
{
    return folder_of(archive) + "/." + base_name_of(archive) + ".tarn-lock";
}

archive_lock::~archive_lock()
{
    release();
}

std::uint32_t archive_lock::acquire(const std::string& path, bool create_missing)
{
    m_path = path;
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_created = false;
        m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!m_fd && errno == ELOOP) m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!m_fd && errno == ENOENT && create_missing) {
            std::uint32_t code = lock_missing();
            if (code != result::locked || !exists(path)) return code;
            continue; // made meanwhile by another program: lock that one
        }
        if (!m_fd)
            return (errno == ENOENT || errno == ENOTDIR) ? result::no_archive : result::no_access;
        struct stat st
        {
        };
        if (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            m_fd.reset();
            return result::no_access;
        }
        if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
            bool busy = errno == EWOULDBLOCK;
            m_fd.reset();
            return busy ? result::locked : result::no_access;
        }
        if (same_file(m_fd.get(), path)) return result::ok;
        // Replaced by its previous writer between our open and our lock: lock the new file.
        m_fd.reset();
    }
    return result::locked;
}

std::uint32_t archive_lock::lock_missing()
{
    const std::string lock = lock_file_path(m_path);
    m_fd.reset(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_fd) return errno == ENOENT || errno == ENOTDIR ? result::no_archive : result::no_access;
    if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
        bool busy = errno == EWOULDBLOCK;
        m_fd.reset();
        return busy ? result::locked : result::no_access;
    }
    // The lock file may have been removed by its last holder between our open and our lock.
    if (!same_file(m_fd.get(), lock) || exists(m_path)) {
        m_fd.reset();
        return result::locked;
    }
    m_created = true;
    return result::ok;
}

void archive_lock::release()
{
    if (!m_fd) return;
    // Removed while still locked, so nobody can take a lock on a file that is going away
    // without seeing that it went (lock_missing checks).
    if (m_created) ::unlink(lock_file_path(m_path).c_str());
    m_created = false;
    m_fd.reset(); // closing drops the flock
}

} // namespace tarn
