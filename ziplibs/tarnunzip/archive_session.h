// The archive a call works on: scanned by cdscan; libzip opens it for the calling thread when an
// encrypted entry first needs it.
#pragma once

#include "cdscan.h"
#include "libzip_open.h"
#include "unique_fd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarn {

// How much of the archive open() reads.
enum class session_depth {
    directory, // the end records, and the central directory checked but not kept (list, comment)
    entries    // every entry with its local header and overlap checks
};

class archive_session
{
public:
    // Returns the result code: 0, 100 (missing), 180 (a writer is changing it in place), 400 (no
    // access or a segment missing), 110 (not a zip or unreadable), 410 (a split set without
    // multidisk), 150 / 280 (a split set could not be joined in the temporary folder).
    std::uint32_t open(const std::string& path, session_depth depth, bool multidisk);

    // Walks the central directory again (see scan_directory); false when it could not be read
    // this time, or visit stopped.
    bool for_each_entry(const std::function<bool(const cd_entry&)>& visit) const;

    // The path libzip and the worker open: the archive, or the joined copy of a split set.

    const std::string& path() const { return m_path; }
    const cd_archive& archive() const { return m_archive; }
    // The archive (or the joined copy), open for reading by position.
    int fd() const { return m_fd.get(); }
    // The calling thread's libzip handle, opened on first use (after a successful open()).
    lazy_zip& libzip() const { return *m_zip; }

private:
    std::uint32_t scan(const std::string& path, session_depth depth);
    std::uint32_t join(const std::string& last_segment, session_depth depth);

    std::string m_path;
    unique_fd m_joined; // the unnamed joined copy of a split set
    unique_fd m_fd;
    cd_archive m_archive;
    std::unique_ptr<lazy_zip> m_zip;
};

} // namespace tarn
