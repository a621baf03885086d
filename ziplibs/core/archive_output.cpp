/*
 * Writes a changed archive, either into a temporary file or over the old archive's tail, and makes
 * it final in commit(). begin_rewrite or begin_in_place must be called first; until then every
 * write fails. write() gathers bytes in a buffer and flushes them at the absolute offset base plus
 * position. copy_from flushes first and then copies directly. commit_rewrite syncs and renames the
 * temporary over the archive. commit_in_place truncates and syncs, then drops the journal.
 * rollback removes the temporary or restores from the journal, and the destructor calls it when
 * nothing was committed.
 */
#include "archive_output.h"

#include "append_journal.h"
#include "crash_point.h"
#include "file_io.h"
#include "result_codes.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

namespace tarn {

namespace {

// For "a.zip" the prefix is ".a.zip.tarn-".
std::string side_prefix(const std::string& archive)
{
    return "." + base_name_of(archive) + ".tarn-";
}

bool has_room(const std::string& folder, std::uint64_t bytes)
{
    struct statvfs vfs
    {
    };
    // When the free space cannot be read, the temporary is still placed beside the archive.
    if (::statvfs(folder.c_str(), &vfs) != 0) return true; // unknown: try
    // Counts the blocks available to unprivileged users, times the fragment size.
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize >= bytes;
}

} // namespace

unique_fd create_side_file(const std::string& folder, const std::string& archive, std::string& path)
{
    // Each thread has its own generator, so concurrent callers do not share its state.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Each attempt draws six characters out of 36; a name that already exists is retried, up to
    // 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 6; ++i)
            suffix += letters[rng() % 36];
        path = folder + "/" + side_prefix(archive) + suffix;
        unique_fd fd(
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        // Returns on success, or on any error other than EEXIST, with errno left from open.
        if (fd || errno != EEXIST) return fd;
    }
    return unique_fd();
}

void remove_stale_temporaries(const std::string& archive, const std::string& temp_folder)
{
    std::string prefix = side_prefix(archive);
    for (const std::string& folder : {folder_of(archive), temp_folder}) {
        if (folder.empty()) continue;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        std::vector<std::string> stale;
        while (dirent* d = ::readdir(dir)) {
            std::string name = d->d_name;
            // Only the prefix plus exactly six characters matches, such as ".a.zip.tarn-x1y2z3".
            // The lock file ".a.zip.tarn-lock" has four characters after the prefix, so it is
            // never removed here.
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
                stale.push_back(folder + "/" + name);
        }
        ::closedir(dir);
        // Names are collected first and unlinked after closedir, so the folder is not changed
        // while it is being read.
        for (const std::string& path : stale)
            ::unlink(path.c_str());
    }
}

archive_output::archive_output(output_settings settings) : m_settings(std::move(settings)) {}

archive_output::~archive_output()
{
    // The destructor rolls back any change that was not committed.
    if (!m_committed) rollback();
}

bool archive_output::fail(std::uint32_t code)
{
    m_errno = errno;
    // Only the first failure's code is kept, but errno is recorded on every call.
    if (m_failure == 0) m_failure = code;
    return false;
}

std::string archive_output::choose_temp_folder() const
{
    std::string beside = folder_of(m_settings.archive);
    // With temp_away the -b folder is always used. Otherwise the temporary goes beside the
    // archive, unless -b is given and that disk lacks room for expected_size.
    if (m_settings.temp_away) return m_settings.temp_folder;
    if (m_settings.temp_folder.empty() || has_room(beside, m_settings.expected_size)) return beside;
    return m_settings.temp_folder;
}

bool archive_output::copy_stub(int from, int to)
{
    // A base of 0 means there is no stub to copy.
    return m_settings.base == 0 || copy_range(from, 0, to, 0, m_settings.base);
}

bool archive_output::begin_rewrite()
{
    m_fd = create_side_file(choose_temp_folder(), m_settings.archive, m_temp);
    if (!m_fd) return fail(result::temp_failed);
    m_mode = mode::rewrite;
    struct stat st
    {
    };
    unique_fd old(::open(m_settings.archive.c_str(), O_RDONLY | O_CLOEXEC));
    // Only an existing, non-empty old archive donates its stub and permissions; a zero-length file
    // counts as empty.
    if (old && ::fstat(old.get(), &st) == 0 && st.st_size > 0) {
        // The new archive keeps the old one's permissions (and owner, where allowed).
        ::fchmod(m_fd.get(), st.st_mode & 07777);
        // A failed fchown is ignored, so the file keeps the caller's owner.
        if (::fchown(m_fd.get(), st.st_uid, st.st_gid) != 0) { /* not ours to give away */
        }
        if (!copy_stub(old.get(), m_fd.get())) return fail(write_error_code(errno));
    }
    // Positions start at 0 after the stub; every file offset adds m_settings.base.
    m_position = m_end = 0;
    return true;
}

bool archive_output::begin_in_place(std::uint64_t offset)
{
    m_fd.reset(::open(m_settings.archive.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!m_fd) return fail(result::no_access);
    // The journal offset is absolute: the stub length plus the write offset relative to the
    // archive.
    if (!save_journal(m_settings.archive, m_fd.get(), m_settings.base + offset)) {
        m_fd.reset();
        return fail(write_error_code(errno));
    }
    m_mode = mode::in_place;
    crash_point("journal-saved");
    m_position = m_end = offset;
    return true;
}

bool archive_output::write(const void* data, std::size_t size)
{
    if (m_mode == mode::none) return fail(result::no_access);
    // Writes are gathered until write_gather bytes or a jump elsewhere.
    if (!m_buffer.empty() && m_position != m_buffer_start + m_buffer.size() && !flush())
        return false;
    if (m_buffer.empty()) m_buffer_start = m_position;
    auto bytes = static_cast<const std::uint8_t*>(data);
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    m_position += size;
    m_end = std::max(m_end, m_position);
    // The buffer is flushed once it reaches 256 KiB.
    return m_buffer.size() < write_gather || flush();
}

bool archive_output::flush()
{
    if (m_buffer.empty()) return true;
    if (!pwrite_all(m_fd.get(), m_buffer.data(), m_buffer.size(), m_settings.base + m_buffer_start))
        return fail(write_error_code(errno));
    start_write_out(m_buffer_start + m_buffer.size());
    m_buffer.clear();
    // The test crash point fires only on the first flush of an in-place change.
    if (m_mode == mode::in_place && ++m_flushes == 1) crash_point("entry-written");
    return true;
}

void archive_output::start_write_out(std::uint64_t written)
{
    // A rewrite is written out as it goes, so the final sync has little left to wait for.
    std::uint64_t upto = m_settings.base + written;
    // Write-out starts only in a rewrite, in steps of at least 8 MiB. For example, with m_synced
    // at 0 and upto at 9 MiB, bytes 0 to 9 MiB are started and m_synced becomes 9 MiB.
    if (m_mode != mode::rewrite || upto < m_synced + early_sync) return;
    ::sync_file_range(m_fd.get(), static_cast<off_t>(m_synced), static_cast<off_t>(upto - m_synced),
                      SYNC_FILE_RANGE_WRITE);
    m_synced = upto;
}

bool archive_output::copy_from(int fd, std::uint64_t offset, std::uint64_t size)
{
    if (m_mode == mode::none) return fail(result::no_access);
    if (!flush()) return false;
    // After a failed copy, errno 0 means the source ended early, which is reported as corrupt data
    // rather than as a write error.
    if (!copy_range(fd, offset, m_fd.get(), m_settings.base + m_position, size))
        return fail(errno == 0 ? result::corrupt_data : write_error_code(errno));
    m_position += size;
    m_end = std::max(m_end, m_position);
    start_write_out(m_position);
    return true;
}

bool archive_output::seek(std::uint64_t position)
{
    // Seeking only moves the position; the next write flushes the buffer if the run breaks.
    m_position = position;
    return true;
}

bool archive_output::settle()
{
    if (!flush()) return false;
    // The cut removes old bytes beyond the new end, so fd() shows exactly the archive written so
    // far.
    if (::ftruncate(m_fd.get(), static_cast<off_t>(m_settings.base + m_end)) != 0)
        return fail(write_error_code(errno));
    return true;
}

void archive_output::truncate(std::uint64_t position)
{
    m_position = position;
    m_end = position;
    // Bytes gathered but not yet flushed are discarded.
    m_buffer.clear();
}

bool archive_output::commit()
{
    if (m_committed) return true;
    // With mode none, commit() fails.
    bool ok =
        m_mode == mode::in_place ? commit_in_place() : m_mode == mode::rewrite && commit_rewrite();
    m_committed = ok;
    return ok;
}

bool archive_output::commit_in_place()
{
    if (!flush()) return false;
    crash_point("directory-written");
    // Truncating cuts off any old tail beyond the new end. The fsync must succeed before the
    // journal is dropped; otherwise a crash could leave a half-written archive with no journal.
    if (::ftruncate(m_fd.get(), static_cast<off_t>(m_settings.base + m_end)) != 0 ||
        ::fsync(m_fd.get()) != 0)
        return fail(write_error_code(errno));
    crash_point("committed");
    drop_journal(m_settings.archive);
    m_fd.reset();
    return true;
}

bool archive_output::commit_rewrite()
{
    const std::string& archive = m_settings.archive;
    std::string beside = folder_of(archive);
    if (!flush()) return false;
    if (::ftruncate(m_fd.get(), static_cast<off_t>(m_settings.base + m_end)) != 0 ||
        ::fsync(m_fd.get()) != 0)
        return fail(write_error_code(errno));
    crash_point("temp-written");
    std::string final_temp = m_temp;
    // A temporary in the -b folder is first copied beside the archive, with its mode, and synced.
    if (folder_of(m_temp) != beside) {
        // From the -b folder: a copy on the archive's own file system, so the rename is atomic.
        std::string side;
        unique_fd side_fd = create_side_file(beside, archive, side);
        if (!side_fd) return fail(write_error_code(errno));
        struct stat st
        {
        };
        bool ok =
            ::fstat(m_fd.get(), &st) == 0 && ::fchmod(side_fd.get(), st.st_mode & 07777) == 0 &&
            copy_range(m_fd.get(), 0, side_fd.get(), 0, static_cast<std::uint64_t>(st.st_size)) &&
            ::fsync(side_fd.get()) == 0;
        if (!ok) {
            fail(write_error_code(errno));
            ::unlink(side.c_str());
            return false;
        }
        ::unlink(m_temp.c_str());
        m_temp = side;
        final_temp = side;
    }
    // If the rename fails, m_temp still names the file, so rollback unlinks it.
    if (::rename(final_temp.c_str(), archive.c_str()) != 0) return fail(result::no_access);
    m_temp.clear();
    sync_folder(beside);
    m_fd.reset();
    return true;
}

void archive_output::rollback()
{
    m_buffer.clear();
    if (m_mode == mode::rewrite) {
        // The old archive was never touched, so removing the temporary undoes everything.
        if (!m_temp.empty()) ::unlink(m_temp.c_str());
        m_temp.clear();
    } else if (m_mode == mode::in_place && m_fd) {
        // If even this fails the journal stays, and the next writer restores from it.
        restore_from_journal(m_settings.archive, m_fd.get());
    }
    // After rollback the object takes no more writes until a begin call.
    m_fd.reset();
    m_mode = mode::none;
}

} // namespace tarn
