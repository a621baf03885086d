/*
 * Serves one salvaged entry to libzip as a callback source. create registers dispatch with this
 * object as its context, and dispatch hands each command to handle. libzip asks for stat, which
 * announces the entry once and reports the scanned sizes, CRC, method and time. It then opens the
 * source and reads the compressed bytes straight from the descriptor at the entry's data offset.
 * The object must outlive the zip_source, which holds only its pointer, and m_error keeps the last
 * failure for ZIP_SOURCE_ERROR.
 */
#include "salvaged_source.h"

#include "dostime.h"
#include "file_io.h"

#include <cerrno>
#include <tarn.h>

namespace tarn {

salvaged_source::salvaged_source(int fd, const salvaged_entry& entry, emitter& emit)
    : m_fd(fd), m_entry(entry), m_emit(emit)
{
    zip_error_init(&m_error);
}

zip_source_t* salvaged_source::create(zip_error_t* error)
{
    return zip_source_function_create(&salvaged_source::dispatch, this, error);
}

zip_int64_t salvaged_source::dispatch(void* self, void* data, zip_uint64_t len,
                                      zip_source_cmd_t cmd)
{
    return static_cast<salvaged_source*>(self)->handle(data, len, cmd);
}

zip_int64_t salvaged_source::handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &m_error);
        if (!st) return -1;
        // Stat can be asked more than once, and the flag keeps the name from going out twice.
        if (!m_announced) {
            m_announced = true;
            // A false from the emitter cancels the run: libzip gets -1, then reads
            // ZIP_ER_CANCELLED through ZIP_SOURCE_ERROR.
            if (!m_emit.name(TARN_MSG_FIXING, shown_name(m_entry))) {
                zip_error_set(&m_error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
        }
        zip_stat_init(st);
        st->size = m_entry.size;
        st->comp_size = m_entry.compressed_size;
        st->crc = m_entry.crc;
        st->comp_method = m_entry.method;
        st->encryption_method = ZIP_EM_NONE;
        st->mtime = static_cast<time_t>(dos_to_unix(m_entry.dos_date, m_entry.dos_time));
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                     ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
        // Resetting here lets a reopened source read from the start again.
        m_position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Reads stop at compressed_size. With 100 bytes, position 96 and len 16, four bytes are
        // read; once position reaches 100, n is 0, which tells libzip the data has ended.
        std::uint64_t n = std::min<std::uint64_t>(len, m_entry.compressed_size - m_position);
        if (n > 0 &&
            !pread_all(m_fd, data, static_cast<std::size_t>(n), m_entry.data_offset + m_position)) {
            zip_error_set(&m_error, ZIP_ER_READ, errno);
            return -1;
        }
        m_position += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m_error, data, len);
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace tarn
