// Opening an archive with libzip for reading, after cdscan has looked at it.
//
// With a prefix (a stub before the archive whose offsets were not adjusted) libzip sees the
// file from the prefix on. The handle is checked against the scan: the same number of entries
// with the same stored names, so an index means the same entry to both. A zip_t must never be
// shared between threads: open one per thread.
#pragma once

#include "cdscan.h"

#include <memory>
#include <string>
#include <utility>
#include <zip.h>

namespace tarn {

struct zip_closer
{
    void operator()(zip_t* za) const { zip_discard(za); }
};
using zip_handle = std::unique_ptr<zip_t, zip_closer>;

// Whether libzip's view of an open archive has the scan's entries, index for index.
bool matches_scan(zip_t* za, const cd_archive& archive);

// nullptr when libzip cannot open the archive or disagrees with the scan. A split set is read
// through its view (file.view()); any other archive from its path.
zip_handle open_for_reading(const std::string& path, archive_file file, const cd_archive& archive);

// One thread's libzip handle, opened when first asked for: only encrypted entries need libzip
// (the rest are read straight from the file), and opening a directory of 100,000 entries costs
// more than a tenth of a second.
class lazy_zip
{
public:
    lazy_zip(std::string path, archive_file file, const cd_archive& archive)
        : m_path(std::move(path)), m_file(file), m_archive(archive)
    {
    }
    // nullptr when libzip cannot open the archive (asked once).
    zip_t* get();

private:
    std::string m_path;
    archive_file m_file;
    const cd_archive& m_archive;
    zip_handle m_zip;
    bool m_tried = false;
};

} // namespace tarn
