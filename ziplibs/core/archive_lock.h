// The advisory lock that keeps two programs from changing one archive at once.
//
// The lock is flock(LOCK_EX | LOCK_NB) on the archive file itself, so any program using flock
// sees it; readers never take it. A writer that replaces the archive by rename keeps holding the
// lock on the old file until it is done, so after taking the lock the path is checked to still
// name the locked file (else the lock is taken again on the new one). A missing archive is not
// created to have something to lock (a run killed before its archive is complete must leave
// nothing that looks like an archive): the lock is then taken on ".<name>.tarn-lock" beside it,
// which release() removes. A zero-length archive is an empty one for the writers.
#pragma once

#include "unique_fd.h"

#include <cstdint>
#include <string>

namespace tarn {

// Where the lock of a missing archive is taken.
std::string lock_file_path(const std::string& archive);

class archive_lock
{
public:
    archive_lock() = default;
    ~archive_lock();
    archive_lock(const archive_lock&) = delete;
    archive_lock& operator=(const archive_lock&) = delete;

    // Result code: 0 locked, 180 another program holds it, 100 missing (and not created),
    // 400 no access.
    std::uint32_t acquire(const std::string& path, bool create_missing);
    // Unlocks (and removes the lock file of a missing archive).
    void release();

    // The archive was missing: fd() is the lock file's, and the archive is to be made anew.
    bool created() const { return m_created; }
    int fd() const { return m_fd.get(); }

private:
    std::uint32_t lock_missing();

    std::string m_path;
    unique_fd m_fd;
    bool m_created = false;
};

} // namespace tarn
