// The advisory lock that keeps two programs from changing one archive at once.
//
// The lock is flock(LOCK_EX | LOCK_NB) on the archive file itself, so any program using flock
// sees it; readers never take it. A writer that replaces the archive by rename keeps holding the
// lock on the old file until it is done, so after taking the lock the path is checked to still
// name the locked file (else the lock is taken again on the new one). A missing archive is
// created empty to have something to lock; a zero-length archive is an empty one for the writers,
// and release() removes it again unless the operation filled it.
#pragma once

#include "unique_fd.h"

#include <cstdint>
#include <string>

namespace tarn {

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
    // Removes the file created for the lock when it is still empty, then unlocks.
    void release();

    bool created() const { return m_created; }
    int fd() const { return m_fd.get(); }

private:
    std::string m_path;
    unique_fd m_fd;
    bool m_created = false;
};

} // namespace tarn
