#include "archive_lock.h"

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

} // namespace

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
            m_fd.reset(::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            m_created = bool(m_fd);
            if (!m_fd && errno == EEXIST) continue;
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
            if (m_created) ::unlink(path.c_str());
            m_fd.reset();
            m_created = false;
            return busy ? result::locked : result::no_access;
        }
        if (same_file(m_fd.get(), path)) return result::ok;
        // Replaced by its previous writer between our open and our lock: lock the new file.
        m_fd.reset();
    }
    return result::locked;
}

void archive_lock::release()
{
    if (!m_fd) return;
    struct stat st
    {
    };
    if (m_created && same_file(m_fd.get(), m_path) && ::fstat(m_fd.get(), &st) == 0 &&
        st.st_size == 0)
        ::unlink(m_path.c_str());
    m_created = false;
    m_fd.reset(); // closing drops the flock
}

} // namespace tarn
