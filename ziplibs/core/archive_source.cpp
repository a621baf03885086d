/*
 * Connects an archive file and an archive_output to libzip's source-callback protocol. libzip
 * calls dispatch with a command, and dispatch forwards it to handle on the object given as user
 * data. Reads come from the file at m_base onward through a cached window of up to read_ahead
 * bytes, with m_position as the cursor that open, seek and read move. Write commands go to the
 * output, and an output failure becomes a libzip error kept in m_error, which libzip fetches later
 * with ZIP_SOURCE_ERROR. An optional hook runs after the last write and before the commit.
 */
#include "archive_source.h"

#include "end_records.h"
#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

archive_source::archive_source(archive_file file, std::uint64_t base, archive_output& output)
    : m_file(file), m_base(base), m_output(output)
{
    zip_error_init(&m_error);
    std::uint64_t size = 0;
    // If the size query fails, m_size stays 0. A base at or past the end also gives 0, so the
    // unsigned subtraction cannot wrap and reads return nothing.
    if (m_file.size(size)) m_size = size > base ? size - base : 0;
    struct stat st
    {
    };
    // Only a valid descriptor is passed to fstat; otherwise the modification time reported by STAT
    // stays 0.
    if (m_file.fd() >= 0 && ::fstat(m_file.fd(), &st) == 0) m_mtime = st.st_mtim.tv_sec;
}

zip_source_t* archive_source::create(zip_error_t* error)
{
    // this is the user data, so the object must outlive every libzip use of the returned source.
    return zip_source_function_create(&archive_source::dispatch, this, error);
}

zip_int64_t archive_source::dispatch(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    return static_cast<archive_source*>(self)->handle(data, len, cmd);
}

zip_int64_t archive_source::read(void* data, zip_uint64_t len)
{
    // libzip reads in small blocks; a window of read_ahead bytes saves most system calls when
    // unchanged entries are copied.
    std::uint64_t n = std::min<std::uint64_t>(len, m_size - std::min(m_position, m_size));
    auto out = static_cast<std::uint8_t*>(data);
    // n limits the request to what lies past the cursor, and the inner min gives 0 for a cursor
    // beyond m_size. Example: m_size 100, position 90 and len 64 give n 10.
    for (std::uint64_t done = 0; done < n;) {
        std::uint64_t at = m_position + done;
        // The window is refilled only when the byte is outside it, and the new window starts at
        // that byte. With read_ahead at 1 MiB, a run of 4 KiB reads needs one file read per 256
        // calls.
        if (at < m_window_start || at >= m_window_start + m_window.size()) {
            std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(read_ahead, m_size - at));
            m_window.resize(want);
            if (!m_file.read_all(m_window.data(), want, m_base + at)) {
                // Clearing the window keeps a failed or partial read from being served later as
                // cached bytes.
                m_window.clear();
                zip_error_set(&m_error, ZIP_ER_READ, errno);
                return -1;
            }
            m_window_start = at;
        }
        std::size_t from = static_cast<std::size_t>(at - m_window_start);
        // take is bounded both by what the caller still needs and by what the window holds after
        // from.
        std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(n - done, m_window.size() - from));
        std::memcpy(out + done, m_window.data() + from, take);
        done += take;
    }
    // The cursor moves only after all n bytes are copied, so a failed read leaves it where it was.
    m_position += n;
    return static_cast<zip_int64_t>(n);
}

zip_int64_t archive_source::failed_write()
{
    // A failure code of 280 from the output is reported as ZIP_ER_TMPOPEN and any other code as
    // ZIP_ER_WRITE, each with the output's errno.
    zip_error_set(&m_error, m_output.failure() == 280 ? ZIP_ER_TMPOPEN : ZIP_ER_WRITE,
                  m_output.failure_errno());
    return -1;
}

zip_int64_t archive_source::write_empty_archive()
{
    // The empty archive is only the end records with zero count, size and offset plus the kept
    // comment, written as a full rewrite and committed.
    std::string end = end_records(0, 0, 0, m_comment);
    if (!m_output.begin_rewrite() || !m_output.write(end.data(), end.size()) || !m_output.commit())
        return failed_write();
    return 0;
}

zip_int64_t archive_source::handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS: {
        zip_int64_t s = ZIP_SOURCE_SUPPORTS_WRITABLE;
        // In-place writing is advertised only after allow_in_place was given a nonzero minimum.
        if (m_clone_minimum > 0)
            s |= ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_BEGIN_WRITE_CLONING);
        return s;
    }
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &m_error);
        if (!st) return -1;
        zip_stat_init(st);
        st->size = m_size;
        st->mtime = static_cast<time_t>(m_mtime);
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
        m_position = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return read(data, len);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_SEEK: {
        // The seek arguments in data are resolved against the cursor and m_size. On a negative
        // result the cursor is left unchanged.
        zip_int64_t to = zip_source_seek_compute_offset(m_position, m_size, data, len, &m_error);
        if (to < 0) return -1;
        m_position = static_cast<std::uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(m_position);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m_error, data, len);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
        return m_output.begin_rewrite() ? 0 : failed_write();
    case ZIP_SOURCE_BEGIN_WRITE_CLONING:
        // len is the prefix libzip offers to keep. Example: with clone_minimum 5000 and m_size
        // 9000, offers from 5000 to 9000 are taken, and 4000 is refused, which makes libzip
        // rewrite.
        if (m_clone_minimum == 0 || len < m_clone_minimum || len > m_size) {
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
        return m_output.begin_in_place(len) ? 0 : failed_write();
    case ZIP_SOURCE_WRITE:
        if (!m_output.write(data, static_cast<std::size_t>(len))) return failed_write();
        return static_cast<zip_int64_t>(len);
    case ZIP_SOURCE_SEEK_WRITE: {
        zip_int64_t to =
            zip_source_seek_compute_offset(m_output.tell(), m_output.end(), data, len, &m_error);
        if (to < 0) return -1;
        m_output.seek(static_cast<std::uint64_t>(to));
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(m_output.tell());
    case ZIP_SOURCE_COMMIT_WRITE:
        // A hook that returns false stops the commit, and the failure is reported through the
        // output's code.
        if (m_before_commit && !m_before_commit(m_output)) return failed_write();
        return m_output.commit() ? 0 : failed_write();
    case ZIP_SOURCE_ROLLBACK_WRITE:
        m_output.rollback();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // Removing the archive is answered by writing an empty one in its place.
        return write_empty_archive();
    default:
        zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace tarn
