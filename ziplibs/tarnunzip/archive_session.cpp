#include "archive_session.h"

#include "append_journal.h"
#include "archive_lock.h"
#include "emitter.h"
#include "file_io.h"
#include "result_codes.h"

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

std::uint32_t archive_session::scan(session_depth depth)
{
    scan_status status = depth == session_depth::directory
                             ? scan_directory(file(), m_archive, nullptr)
                             : scan_archive(file(), m_archive);
    switch (status) {
    case scan_status::ok:
        return result::ok;
    case scan_status::split:
        return m_view ? result::bad_archive : result::split_archive;
    case scan_status::not_zip:
    case scan_status::read_error:
        break;
    }
    return result::bad_archive;
}

std::uint32_t archive_session::open_split(session_depth depth, emitter& emit)
{
    split_view::ask_fn ask;
    if (emit.listens()) ask = [&emit](std::uint32_t number) { return emit.new_disk(number); };
    m_view = std::make_unique<split_view>();
    switch (m_view->open(m_path, ask)) {
    case split_status::ok:
        return scan(depth);
    case split_status::missing:
        return result::no_access;
    case split_status::stopped:
        return result::aborted;
    case split_status::no_memory:
        return result::no_memory;
    case split_status::not_split:
    case split_status::damaged:
        break;
    }
    return result::bad_archive;
}

std::uint32_t archive_session::open(const std::string& path, session_depth depth, bool multidisk,
                                    emitter& emit)
{
    if (recover_interrupted_append(real_file_path(path)) == result::locked) return result::locked;
    m_path = path;
    m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!m_fd)
        return (errno == ENOENT || errno == ENOTDIR) ? result::no_archive : result::no_access;
    struct stat st
    {
    };
    if (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return result::no_access;
    std::uint32_t code = scan(depth);
    if (code == result::split_archive && multidisk) code = open_split(depth, emit);
    // A writer may have begun its in-place change while the directory was being read.
    if (code == result::bad_archive && being_changed(real_file_path(path))) return result::locked;
    if (code != result::ok) return code;
    m_zip = std::make_unique<lazy_zip>(m_path, file(), m_archive);
    return result::ok;
}

bool archive_session::for_each_entry(const std::function<bool(const cd_entry&)>& visit) const
{
    bool stopped = false;
    cd_archive again;
    scan_status s = scan_directory(file(), again, [&](const cd_entry& e) {
        stopped = !visit(e);
        return !stopped;
    });
    return s == scan_status::ok && !stopped;
}

} // namespace tarn
