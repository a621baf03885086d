// The archive a call works on: scanned by cdscan; libzip opens it for the calling thread when an
// encrypted entry first needs it. A split set is read in place through a split_view.
#pragma once

#include "archive_file.h"
#include "cdscan.h"
#include "libzip_open.h"
#include "split_view.h"
#include "unique_fd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarn {

class emitter;

// How much of the archive open() reads.
enum class session_depth {
    directory, // the end records, and the central directory checked but not kept (list, comment)
    entries    // every entry with its local header and overlap checks
};

class archive_session
{
public:
    // Returns the result code: 0, 100 (missing), 180 (a writer is changing it in place), 400 (no
    // access, or a volume of a split set missing and nobody to ask), 110 (not a zip or
    // unreadable), 410 (a split set without multidisk), 190 (a wanted volume was not given),
    // 120 (a split set's directory beyond the memory bound). Volumes are asked for through emit.
    std::uint32_t open(const std::string& path, session_depth depth, bool multidisk, emitter& emit);

    // Walks the central directory again (see scan_directory); false when it could not be read
    // this time, or visit stopped.
    bool for_each_entry(const std::function<bool(const cd_entry&)>& visit) const;

    // The path libzip opens (a split set is opened through its view instead).
    const std::string& path() const { return m_path; }
    const cd_archive& archive() const { return m_archive; }
    // The archive (or the joined view of a split set), for reading by position.
    archive_file file() const { return m_view ? archive_file(*m_view) : archive_file(m_fd.get()); }
    // The calling thread's libzip handle, opened on first use (after a successful open()).
    lazy_zip& libzip() const { return *m_zip; }

private:
    std::uint32_t scan(session_depth depth);
    std::uint32_t open_split(session_depth depth, emitter& emit);

    std::string m_path;
    unique_fd m_fd;
    std::unique_ptr<split_view> m_view;
    cd_archive m_archive;
    std::unique_ptr<lazy_zip> m_zip;
};

} // namespace tarn
