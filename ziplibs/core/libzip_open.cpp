/*
 * Opens an archive through libzip for reading, starting at archive.prefix, and hands it out only
 * when libzip sees the same entries in the same order as cd_archive. When the archive_file offers
 * a view, the bytes come through a function source over it; otherwise libzip reads the file by
 * path. lazy_zip defers this open to the first get() and keeps its outcome.
 */
#include "libzip_open.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tarn {

bool matches_scan(zip_t* za, const cd_archive& archive)
{
    zip_int64_t n = zip_get_num_entries(za, 0);
    // Counts must agree before names are compared by index, so that index i means the same entry
    // on both sides.
    if (n < 0 || static_cast<std::uint64_t>(n) != archive.entries.size()) return false;
    for (zip_uint64_t i = 0; i < archive.entries.size(); ++i) {
        // libzip hands names out as C strings: a NUL inside a stored name ends them there.
        const std::string& raw = archive.entries[i].raw_name;
        std::string_view want(raw.data(), ::strnlen(raw.data(), raw.size()));
        // ZIP_FL_ENC_RAW returns the stored bytes without conversion, so they compare directly
        // with raw_name.
        const char* name = zip_get_name(za, i, ZIP_FL_ENC_RAW);
        if (!name || std::string_view(name) != want) return false;
    }
    return true;
}

namespace {

// A read-only source over an archive_file from `base` on; it owns only this small state.
struct file_source
{
    archive_file file;
    std::uint64_t base = 0;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    zip_error_t error;
};

zip_int64_t file_source_cb(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<file_source*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Reads are clamped to what is left, so at the end a read returns 0, which libzip takes as
        // the end of the data.
        std::uint64_t n = std::min<std::uint64_t>(len, s->size - s->position);
        if (n && !s->file.read_all(data, static_cast<std::size_t>(n), s->base + s->position)) {
            zip_error_set(&s->error, ZIP_ER_READ, errno);
            return -1;
        }
        s->position += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = s->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        // libzip sends FREE when it drops the source, so the source owns the state from creation
        // on and deletes it here.
        delete s;
        return 0;
    case ZIP_SOURCE_SEEK: {
        // The helper works out the target from the seek arguments, fails with an error when it
        // falls outside 0..size, and only a valid target moves position.
        zip_int64_t to = zip_source_seek_compute_offset(s->position, s->size, data, len, &s->error);
        if (to < 0) return -1;
        s->position = static_cast<std::uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s->position);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_source_t* view_source(archive_file file, std::uint64_t base, zip_error_t* error)
{
    std::uint64_t size = 0;
    if (!file.size(size) || base > size) return nullptr;
    // A base equal to the file size gives an empty source. If libzip does not create the source,
    // the state is freed below, since nothing else holds it.
    auto* state = new file_source{file, base, size - base, 0, {}};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function_create(file_source_cb, state, error);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

} // namespace

zip_handle open_for_reading(const std::string& path, archive_file file, const cd_archive& archive)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = file.view()
                               ? view_source(file, archive.prefix, &error)
                               : zip_source_file_create(path.c_str(), archive.prefix, -1, &error);
    zip_error_fini(&error);
    if (!source) return nullptr;
    zip_error_init(&error);
    zip_handle za(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!za) {
        // libzip does not take the source when zip_open_from_source fails, so it is freed here.
        zip_source_free(source);
        return nullptr;
    }
    if (!matches_scan(za.get(), archive)) return nullptr;
    return za;
}

zip_t* lazy_zip::get()
{
    if (!m_tried) {
        // m_tried is set before the open, so a failed open is not retried and later calls return
        // null at once.
        m_tried = true;
        m_zip = open_for_reading(m_path, m_file, m_archive);
    }
    return m_zip.get();
}

} // namespace tarn
