/*
 * Opens folder paths one part at a time below a root descriptor with openat, creating missing
 * parts on request; open_folders keeps the descriptors of the last path so the next one reopens
 * only the parts after their common start. Temp files follow one protocol: the writer holds an
 * exclusive flock on its file and checks the name still leads to it, and the cleaner unlinks only
 * files whose lock it can take.
 */
#include "confined_dir.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

// O_NOFOLLOW makes a symbolic link at any part fail the open instead of being followed, so each
// step stays below the descriptor it started from.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// parent_new: the parent was just made, so the part cannot exist yet.
int open_or_make(int parent, const std::string& part, bool create, bool& created,
                 bool parent_new = false)
{
    created = false;
    // A part under a folder made just before cannot exist yet, so the first openat is skipped.
    if (!(create && parent_new)) {
        int fd = ::openat(parent, part.c_str(), folder_flags);
        if (fd >= 0 || errno != ENOENT || !create) return fd;
    }
    // EEXIST means another process made the folder after the failed openat; opening it is still
    // right.
    if (::mkdirat(parent, part.c_str(), 0777) == 0)
        created = true;
    else if (errno != EEXIST)
        return -1;
    return ::openat(parent, part.c_str(), folder_flags);
}

} // namespace

unique_fd open_folder_part(int parent_fd, const std::string& part, bool create, bool& created)
{
    return unique_fd(open_or_make(parent_fd, part, create, created));
}

open_folders::opened open_folders::open(const std::vector<std::string>& parts, bool create)
{
    // Example: after a/b/c, opening a/b/d keeps the descriptors of a and b and opens only d;
    // m_parts and m_fds keep the same length.
    std::size_t common = 0;
    while (common < parts.size() && common < m_parts.size() && parts[common] == m_parts[common])
        ++common;
    m_parts.resize(common);
    m_fds.resize(common);
    opened result;
    if (parts.empty()) {
        result.fd = m_root;
        return result;
    }
    for (std::size_t i = common; i < parts.size(); ++i) {
        int parent = i == 0 ? m_root : m_fds[i - 1].get();
        // open_or_make resets result.created first, so here it still tells whether the previous
        // part was made in this call.
        bool parent_new = result.created;
        unique_fd fd(open_or_make(parent, parts[i], create, result.created, parent_new));
        if (!fd) return {};
        m_parts.push_back(parts[i]);
        m_fds.push_back(std::move(fd));
        result.fresh = true;
    }
    result.fd = m_fds.back().get();
    return result;
}

void open_folders::clear()
{
    m_parts.clear();
    m_fds.clear();
}

unique_fd open_folder(int root_fd, const std::vector<std::string>& parts, bool create)
{
    // The walk works on a duplicate so that resetting current never closes the caller's root.
    unique_fd current(::fcntl(root_fd, F_DUPFD_CLOEXEC, 0));
    if (!current) return {};
    for (const std::string& part : parts) {
        bool created = false;
        int next = open_or_make(current.get(), part, create, created);
        if (next < 0) return {};
        current.reset(next);
    }
    return current;
}

unique_fd open_destination_root(const std::string& path)
{
    std::string p = path.empty() ? std::string(".") : path;
    unique_fd fd(::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd || errno != ENOENT) return fd;
    // Create the missing folders from the top, as mkdir -p would.
    for (std::size_t pos = p.find('/', 1);; pos = p.find('/', pos + 1)) {
        std::string prefix = p.substr(0, pos);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return {};
        if (pos == std::string::npos) break;
    }
    return unique_fd(::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

unique_fd create_temp_file(int dir_fd, mode_t mode, std::string& name)
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".tarn-";
        std::uint64_t r = rng();
        // Ten base-36 digits from one 64-bit draw; with O_EXCL a taken name fails with EEXIST and
        // another is drawn, up to 100 times.
        for (int i = 0; i < 10; ++i, r /= 36)
            name += digits[r % 36];
        name += ".tmp";
        unique_fd fd(::openat(dir_fd, name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd) {
            if (errno != EEXIST) return fd;
            continue;
        }
        // The lock marks the file as being written. Another run's cleaning may have taken the
        // file between its creation and this lock: then the name is gone, and a new one is made.
        if (::flock(fd.get(), LOCK_EX) != 0) return {};
        struct stat mine
        {
        }, named{};
        // Same device and inode: the name still leads to this file; otherwise this descriptor
        // closes and a new name is tried.
        if (::fstat(fd.get(), &mine) == 0 &&
            ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
            return fd;
    }
    return {};
}

namespace {

bool is_temp_file_name(std::string_view name)
{
    return name.size() > 10 && name.substr(0, 6) == ".tarn-" &&
           name.substr(name.size() - 4) == ".tmp";
}

} // namespace

void remove_stale_temp_files(int dir_fd)
{
    // fdopendir takes over the descriptor and closedir closes it, so a duplicate keeps dir_fd
    // open; it shares dir_fd's offset, hence the rewind.
    int listed = ::dup(dir_fd);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* d = ::readdir(dir)) {
        if (!is_temp_file_name(d->d_name)) continue;
        // O_NONBLOCK keeps the open from waiting on a FIFO of that name.
        unique_fd fd(::openat(dir_fd, d->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st
        {
        };
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Free lock: the run that wrote it has ended without renaming it. Removed while locked,
        // so a run that is just creating a file of that name sees it go and makes another.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        ::unlinkat(dir_fd, d->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace tarn
