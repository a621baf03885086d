#include "archive_session.h"

#include "append_journal.h"
#include "archive_lock.h"
#include "file_io.h"
#include "result_codes.h"
#include "split_join.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

// A journal beside the archive means its tail is being rewritten in place, or was when a writer
// was killed. While a writer holds the lock its change is still running: the archive is being
// changed (180), and readers never wait. Without a writer, the old archive is put back before it
// is read, as the next writer would.
std::uint32_t recover_interrupted_append(const std::string& path)
{
    if (::access(journal_path(path).c_str(), F_OK) != 0) return result::ok;
    archive_lock lock;
    std::uint32_t code = lock.acquire(path, false);
    if (code == result::locked) return code;
    if (code == result::ok) recover_interrupted_change(path);
    return result::ok;
}

bool being_changed(const std::string& path)
{
    if (::access(journal_path(path).c_str(), F_OK) != 0) return false;
    archive_lock lock;
    return lock.acquire(path, false) == result::locked;
}

} // namespace

std::uint32_t archive_session::scan(const std::string& path, session_depth depth)
{
    m_path = path;
    m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!m_fd)
        return (errno == ENOENT || errno == ENOTDIR) ? result::no_archive : result::no_access;
    struct stat st
    {
    };
    if (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return result::no_access;

    scan_status status = depth == session_depth::directory
                             ? scan_directory(m_fd.get(), m_archive, nullptr)
                             : scan_archive(m_fd.get(), m_archive);
    switch (status) {
    case scan_status::ok:
        return result::ok;
    case scan_status::split:
        return result::split_archive;
    case scan_status::not_zip:
    case scan_status::read_error:
        break;
    }
    return result::bad_archive;
}

std::uint32_t archive_session::join(const std::string& last_segment, session_depth depth)
{
    switch (join_split_set(last_segment, m_joined)) {
    case join_status::ok:
        break;
    case join_status::missing_segment:
        return result::no_access;
    case join_status::no_space:
        return result::disk_full;
    case join_status::cannot_write:
        return result::temp_failed;
    case join_status::not_split:
    case join_status::damaged:
        return result::bad_archive;
    }
    std::uint32_t code = scan(joined_path(m_joined), depth);
    return code == result::split_archive ? result::bad_archive : code;
}

std::uint32_t archive_session::open(const std::string& path, session_depth depth, bool multidisk)
{
    if (recover_interrupted_append(real_file_path(path)) == result::locked) return result::locked;
    std::uint32_t code = scan(path, depth);
    if (code == result::split_archive && multidisk) code = join(path, depth);
    // A writer may have begun its in-place change while the directory was being read.
    if (code == result::bad_archive && being_changed(real_file_path(path))) return result::locked;
    if (code != result::ok) return code;
    m_zip = std::make_unique<lazy_zip>(m_path, m_archive);
    return result::ok;
}

bool archive_session::for_each_entry(const std::function<bool(const cd_entry&)>& visit) const
{
    bool stopped = false;
    cd_archive again;
    scan_status s = scan_directory(m_fd.get(), again, [&](const cd_entry& e) {
        stopped = !visit(e);
        return !stopped;
    });
    return s == scan_status::ok && !stopped;
}

} // namespace tarn
