// One change of one archive, from taking its lock to the new archive on disk.
//
// open() takes the lock (180 when another program holds it), restores an in-place change that a
// crash interrupted, removes temporary files a killed writer left, and scans the archive
// (a missing or empty one is a new archive). open_zip() opens it with libzip through
// archive_source; close_zip() writes the change and maps libzip's outcome to a result code.
// An operation that writes the new archive itself calls begin_rewrite(), writes through output()
// and ends with commit_rewrite(). An operation that ends without close_zip() or
// commit_rewrite() leaves the archive as it was.
#pragma once

#include "archive_file.h"
#include "archive_lock.h"
#include "archive_output.h"
#include "archive_source.h"
#include "byte_reader.h"
#include "cdscan.h"
#include "libzip_open.h"
#include "split_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarn {

class archive_change
{
public:
    ~archive_change();

    // Before open(): a split set is read through a split_view, its volumes asked for with ask
    // (null: a missing one is no access), instead of being refused with 410.
    void read_split_sets(split_view::ask_fn ask)
    {
        m_read_split = true;
        m_ask = std::move(ask);
    }

    // create_missing: a missing archive is a new, empty one (add); otherwise 100.
    // scan: read the central directory (not for a repair, which expects it to be damaged).
    std::uint32_t open(const std::string& path, bool create_missing, const std::string& temp_folder,
                       bool scan = true);

    const std::string& path() const { return m_path; }
    bool is_new() const { return m_new; }
    const cd_archive& archive() const { return m_archive; }
    int fd() const { return m_lock.fd(); }
    // The old archive for reading: the file, or the joined view of a split set.
    archive_file file() const { return m_view ? archive_file(*m_view) : archive_file(m_lock.fd()); }

    // clone_minimum > 0 lets an add-only or comment-only change be written in place (see
    // archive_source). fresh: ignore the old contents (repair).
    std::uint32_t open_zip(std::uint64_t expected_size, bool in_place_allowed, bool fresh = false);
    zip_t* zip() const { return m_zip.get(); }
    // The new archive is written in this folder, never beside the archive (whose disk is left
    // whole for the volumes of a spanned set).
    void write_temp_in(std::string folder)
    {
        m_temp_folder = std::move(folder);
        m_temp_away = true;
    }
    // A last look at the written archive before close_zip() commits it (archive_source).
    void before_commit(std::function<bool(archive_output&)> hook)
    {
        m_before_commit = std::move(hook);
    }
    std::uint32_t close_zip();
    // Drops the libzip handle and every unwritten change.
    void discard_zip();

    std::uint32_t begin_rewrite(std::uint64_t expected_size);
    std::uint32_t commit_rewrite();

    archive_output* output() const { return m_output.get(); }
    // The end of the last entry's data (and descriptor), relative to the archive's start.
    std::uint64_t end_of_entries() const;

private:
    output_settings settings(std::uint64_t expected_size, bool fresh) const;
    std::uint32_t open_split();

    std::string m_path;
    std::string m_temp_folder;
    archive_lock m_lock;
    cd_archive m_archive;
    bool m_new = false;
    bool m_temp_away = false;
    bool m_read_split = false;
    split_view::ask_fn m_ask;
    std::unique_ptr<split_view> m_view;
    std::unique_ptr<archive_output> m_output;
    std::unique_ptr<archive_source> m_source;
    zip_handle m_zip;
    std::function<bool(archive_output&)> m_before_commit;
};

// Where an entry's local record (header, data, data descriptor) ends: absolute, as its offsets.
std::uint64_t local_record_end(positional_reader& reader, const cd_entry& e);

} // namespace tarn
