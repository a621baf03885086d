/*
 * Manages one change to an archive on disk. open locks the file, recovers an interrupted change,
 * removes stale temporaries and scans the directory, switching to a split view when split reading
 * is enabled. open_zip builds an output and a source over the locked file and opens libzip on
 * them, optionally allowing appends in place after the last local record. close_zip commits and
 * maps libzip errors to result codes. The destructor discards, so a change never closed is rolled
 * back.
 */
#include "archive_change.h"

#include "append_journal.h"
#include "byte_reader.h"
#include "file_io.h"
#include "result_codes.h"

#include <algorithm>
#include <sys/stat.h>

namespace tarn {

archive_change::~archive_change()
{
    discard_zip();
}

std::uint32_t archive_change::open(const std::string& path, bool create_missing,
                                   const std::string& temp_folder, bool scan)
{
    m_path = real_file_path(path);
    m_temp_folder = temp_folder;
    if (std::uint32_t code = m_lock.acquire(m_path, create_missing)) return code;
    if (recover_interrupted_change(m_path) == recovery::failed) return result::no_access;
    remove_stale_temporaries(m_path, temp_folder);

    struct stat st
    {
    };
    if (::fstat(m_lock.fd(), &st) != 0) return result::no_access;
    // An empty file counts as a new archive: nothing is scanned, and open_zip opens it with
    // ZIP_CREATE | ZIP_TRUNCATE.
    if (st.st_size == 0) {
        m_new = true;
        return result::ok;
    }
    m_archive.file_size = static_cast<std::uint64_t>(st.st_size);
    if (!scan) return result::ok;
    switch (scan_archive(file(), m_archive)) {
    case scan_status::ok:
        return result::ok;
    case scan_status::split:
        // A split archive is opened only when split reading is enabled and no view exists yet;
        // otherwise it is refused as split_archive.
        return m_read_split && !m_view ? open_split() : result::split_archive;
    case scan_status::not_zip:
        return result::bad_archive;
    case scan_status::read_error:
        return result::no_access;
    }
    return result::bad_archive;
}

std::uint32_t archive_change::open_split()
{
    m_view = std::make_unique<split_view>();
    switch (m_view->open(m_path, m_ask)) {
    case split_status::ok:
        break;
    case split_status::missing:
        return result::no_access;
    case split_status::stopped:
        return result::aborted;
    case split_status::no_memory:
        return result::no_memory;
    case split_status::not_split:
    case split_status::damaged:
        return result::bad_archive;
    }
    switch (scan_archive(file(), m_archive)) {
    case scan_status::ok:
        return result::ok;
    case scan_status::read_error:
        return result::no_access;
    default:
        return result::bad_archive;
    }
}

// The end is the data start plus the compressed size, plus a data descriptor when flag bit 3 is
// set: an optional 4-byte signature, then 12 bytes, or 20 when a size needs 64 bits. With data at
// 100, 50 bytes and a signed descriptor: 100+50+4+12 = 166.
std::uint64_t local_record_end(positional_reader& reader, const cd_entry& e)
{
    std::uint64_t end = e.data_offset + e.compressed_size;
    if (e.flags & 8) {
        auto sig = reader.view(end, 4);
        if (!sig.empty() && le32(sig.data()) == 0x08074b50) end += 4;
        end += (e.size >= 0xFFFFFFFFu || e.compressed_size >= 0xFFFFFFFFu) ? 20 : 12;
    }
    return end;
}

// Returns 0 when any local header was not read, or when nothing lies past the prefix; open_zip
// takes 0 as no in-place end.
std::uint64_t archive_change::end_of_entries() const
{
    std::uint64_t end = 0;
    positional_reader r(m_lock.fd(), m_archive.file_size);
    for (const cd_entry& e : m_archive.entries) {
        if (!e.local_ok) return 0;
        end = std::max(end, local_record_end(r, e));
    }
    return end > m_archive.prefix ? end - m_archive.prefix : 0;
}

output_settings archive_change::settings(std::uint64_t expected_size, bool fresh) const
{
    output_settings settings;
    settings.archive = m_path;
    // A fresh write uses base 0; otherwise the archive's prefix is kept as the base.
    settings.base = fresh ? 0 : m_archive.prefix;
    settings.temp_folder = m_temp_folder;
    settings.expected_size = expected_size;
    settings.temp_away = m_temp_away;
    return settings;
}

std::uint32_t archive_change::begin_rewrite(std::uint64_t expected_size)
{
    m_output = std::make_unique<archive_output>(settings(expected_size, false));
    if (m_output->begin_rewrite()) return result::ok;
    return m_output->failure() ? m_output->failure() : result::no_access;
}

std::uint32_t archive_change::commit_rewrite()
{
    if (!m_output) return result::no_access;
    if (m_output->commit()) return result::ok;
    return m_output->failure() ? m_output->failure() : result::no_access;
}

std::uint32_t archive_change::open_zip(std::uint64_t expected_size, bool in_place_allowed,
                                       bool fresh)
{
    m_output = std::make_unique<archive_output>(settings(expected_size, fresh));
    m_source = std::make_unique<archive_source>(file(), fresh ? 0 : m_archive.prefix, *m_output);
    m_source->set_empty_archive_comment(m_archive.raw_comment);
    m_source->set_before_commit(m_before_commit);
    // In-place appending needs an existing, non-empty archive that is not being rewritten fresh.
    if (in_place_allowed && !m_new && !fresh) {
        std::uint64_t end = end_of_entries();
        // An archive without entries has nothing to keep; it is simply rewritten.
        if (end > 0) m_source->allow_in_place(end);
    }

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = m_source->create(&error);
    if (!src) {
        zip_error_fini(&error);
        return result::no_memory;
    }
    int flags = (m_new || fresh) ? (ZIP_CREATE | ZIP_TRUNCATE) : 0;
    zip_t* za = zip_open_from_source(src, flags, &error);
    int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!za) {
        zip_source_free(src);
        return code == ZIP_ER_MEMORY ? result::no_memory : result::bad_archive;
    }
    m_zip.reset(za);
    // libzip's view of an existing archive must agree with the earlier scan, or the change is
    // dropped as a bad archive.
    if (!m_new && !fresh && !matches_scan(za, m_archive)) {
        discard_zip();
        return result::bad_archive;
    }
    return result::ok;
}

std::uint32_t archive_change::close_zip()
{
    // The handle is released first so that discard_zip cannot free it again; on a failed close,
    // zip_discard frees it.
    zip_t* za = m_zip.release();
    if (!za) return result::no_access;
    if (zip_close(za) == 0) return result::ok;
    zip_error_t* error = zip_get_error(za);
    int code = zip_error_code_zip(error);
    zip_discard(za);
    if (m_output && m_output->failure() != 0) return m_output->failure();
    switch (code) {
    case ZIP_ER_CANCELLED:
        return result::aborted;
    case ZIP_ER_MEMORY:
        return result::no_memory;
    case ZIP_ER_TMPOPEN:
        return result::temp_failed;
    case ZIP_ER_READ:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF:
    case ZIP_ER_NOZIP:
        return result::corrupt_data;
    default:
        return result::no_access;
    }
}

void archive_change::discard_zip()
{
    m_zip.reset();
    // Only output that is not yet committed is rolled back; a committed change stays.
    if (m_output && !m_output->committed()) m_output->rollback();
}

} // namespace tarn
