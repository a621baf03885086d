/*
 * Adapts one add_item to libzip's callback source protocol. dispatch forwards each command to
 * handle. handle announces the entry on the first STAT or OPEN, reports method, sizes and CRC
 * through stat, and hands over pipeline pieces through read. read copies each piece and folds its
 * CRC into the running total. It then releases the piece, and after the last one it calls finish,
 * so that CLOSE can send the status and done messages once. A failed read ends either in give_up,
 * which writes a new entry empty, or in fail, which keeps the error that ZIP_SOURCE_ERROR hands
 * back to libzip.
 */
#include "entry_source.h"

#include "dostime.h"
#include "entry_info.h"

#include <cerrno>
#include <cstring>
#include <tarn.h>
#include <zlib.h>

namespace tarn {

namespace {

constexpr auto progress_interval = std::chrono::milliseconds(100);

// Trailing slashes are stripped first, so "docs/.git/" tests ".git" and gets the hidden bit. A
// volume label returns the volume bit alone. A file without owner write permission gets the
// read-only bit.
std::uint32_t file_attributes(const add_item& item)
{
    std::uint32_t attrs = 0;
    if (item.volume_label) return TARN_ATTR_VOLUME;
    if (item.directory) attrs |= TARN_ATTR_DIRECTORY;
    if (!(item.st.st_mode & S_IWUSR)) attrs |= TARN_ATTR_READONLY;
    std::string name = item.stored_name;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    std::size_t slash = name.find_last_of('/');
    // With no slash the index is 0. If the name is empty, index 0 equals size() and reads the
    // terminating null, so no hidden bit is set.
    if (name[slash == std::string::npos ? 0 : slash + 1] == '.') attrs |= TARN_ATTR_HIDDEN;
    return attrs;
}

} // namespace

entry_source::entry_source(add_item& item, compress_pipeline* pipeline, emitter& emit,
                           bool encrypted)
    : m_item(item), m_pipeline(pipeline), m_emit(emit), m_encrypted(encrypted)
{
    zip_error_init(&m_error);
    m_stats.record.name = m_item.stored_name.c_str();
    // Only an item with a pipeline file has data; folders and the volume label report size 0 here
    // and keep it.
    m_stats.record.size = m_item.pipeline_file ? static_cast<std::uint64_t>(m_item.st.st_size) : 0;
    m_stats.record.attributes = file_attributes(m_item);
    m_stats.record.mtime = m_item.st.st_mtim.tv_sec;
    m_stats.record.dos_datetime = unix_to_dos(m_stats.record.mtime);
    m_stats.record.spare_byte = m_item.level == 0 ? 0 : 8;
    m_stats.record.spare_flag = encrypted ? 1 : 0;
}

zip_source_t* entry_source::create(zip_error_t* error)
{
    return zip_source_function_create(&entry_source::dispatch, this, error);
}

zip_int64_t entry_source::dispatch(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    return static_cast<entry_source*>(self)->handle(data, len, cmd);
}

std::int64_t entry_source::even_mtime() const
{
    // The DOS time libzip writes comes from this value; rounding odd seconds up keeps it never
    // older than the file, and the PKWARE check byte and the header then agree.
    std::int64_t t = m_item.st.st_mtim.tv_sec;
    // An odd second moves up by one and an even one stays: 1001 becomes 1002, and 1000 stays 1000.
    return t + (t & 1);
}

// Keeps the error for a later ZIP_SOURCE_ERROR and returns -1, the failure value of a source
// callback.
zip_int64_t entry_source::fail(int zip_error, int system_error)
{
    zip_error_set(&m_error, zip_error, system_error);
    return -1;
}

// Only the first call for an item sends the start message. Later calls, including those of a
// retried change, only check for a stop.
bool entry_source::announce()
{
    if (m_item.announced) return !m_emit.stopped();
    m_item.announced = true;
    return m_emit.stats(m_item.replaces ? TARN_MSG_UPDATING : TARN_MSG_ADDING, m_stats);
}

bool entry_source::current_piece()
{
    // Each 100 ms wait that ends without a piece sends a status message with the bytes done so
    // far. A false from the callback ends the wait.
    while (!m_current) {
        m_current = m_pipeline->wait(*m_item.pipeline_file, m_piece, progress_interval);
        if (!m_current) {
            m_stats.set_progress(m_pipeline->bytes_done(*m_item.pipeline_file));
            if (!m_emit.stats(TARN_MSG_STATUS, m_stats)) return false;
        }
    }
    // m_current stays set on an error, so each later call returns false again at once without
    // waiting.
    if (m_current->error != 0) {
        m_item.read_error = m_current->error;
        return false;
    }
    return true;
}

zip_int64_t entry_source::stat(zip_stat_t* st)
{
    zip_stat_init(st);
    st->mtime = static_cast<time_t>(even_mtime());
    st->valid |= ZIP_STAT_MTIME | ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    st->size = m_stats.record.size;
    st->encryption_method = ZIP_EM_NONE;
    // Nothing will be read: the entry is declared stored, with zero compressed size and CRC.
    if (!m_item.pipeline_file) {
        st->comp_method = ZIP_CM_STORE;
        st->comp_size = 0;
        st->crc = 0;
        st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
        return sizeof(zip_stat_t);
    }
    std::size_t file = *m_item.pipeline_file;
    st->comp_method = m_pipeline->stored(file) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    // After finish, the totals of all pieces are known; this answers the STAT libzip makes after
    // copying. With several pieces and the entry not finished, CRC and compressed size stay out of
    // valid.
    if (m_finished) {
        st->crc = m_crc;
        st->comp_size = m_compressed;
        st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
    } else if (m_pipeline->pieces(file) == 1) {
        // One piece: wait for it now, so libzip knows the sizes before writing. The size is what
        // was read, which is not always what the file reported when it was planned.
        if (!current_piece()) {
            if (!give_up())
                return fail(m_emit.stopped() ? ZIP_ER_CANCELLED : ZIP_ER_READ, m_item.read_error);
            // The given-up entry is declared empty and stored, matching the zero bytes read() will
            // then hand over.
            st->comp_method = ZIP_CM_STORE;
            st->size = st->comp_size = st->crc = 0;
            st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            return sizeof(zip_stat_t);
        }
        m_stats.record.size = m_current->input_length;
        st->size = m_current->input_length;
        st->crc = m_current->crc;
        st->comp_size = m_current->length;
        st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
    }
    return sizeof(zip_stat_t);
}

zip_int64_t entry_source::read(void* data, zip_uint64_t len)
{
    // A return of 0 tells libzip the data have ended.
    if (!m_item.pipeline_file || m_finished) return 0;
    std::size_t file = *m_item.pipeline_file;
    auto out = static_cast<std::uint8_t*>(data);
    zip_uint64_t given = 0;
    while (given < len && !m_finished) {
        if (!current_piece()) {
            if (given > 0) break; // hand over what is there; the failure comes with the next call
            // A given-up entry ends here as empty data rather than failing zip_close.
            if (give_up()) return 0;
            return fail(m_emit.stopped() ? ZIP_ER_CANCELLED : ZIP_ER_READ, m_item.read_error);
        }
        std::size_t n = static_cast<std::size_t>(
            std::min<zip_uint64_t>(len - given, m_current->length - m_offset));
        if (n > 0) std::memcpy(out + given, m_current->data.data() + m_offset, n);
        given += n;
        m_offset += n;
        // Only a fully copied piece reaches the accounting below. Its CRC joins the running one
        // through crc32_combine, which needs the length of the data that CRC covers: the piece's
        // input_length, not its compressed length.
        if (m_offset < m_current->length) continue;
        // The piece is copied: account for it and give its memory back.
        m_crc = m_piece == 0
                    ? m_current->crc
                    : static_cast<std::uint32_t>(crc32_combine(
                          m_crc, m_current->crc, static_cast<z_off_t>(m_current->input_length)));
        m_compressed += m_current->length;
        m_read += m_current->input_length;
        m_pipeline->release(file, m_piece);
        m_current = nullptr;
        m_offset = 0;
        // After the last piece, finish fixes the totals; otherwise progress is reported, and a
        // stop fails the source as cancelled.
        if (++m_piece == m_pipeline->pieces(file)) {
            finish();
        } else {
            m_stats.set_progress(m_pipeline->bytes_done(file));
            if (!m_emit.stats(TARN_MSG_STATUS, m_stats)) return fail(ZIP_ER_CANCELLED, 0);
        }
    }
    return static_cast<zip_int64_t>(given);
}

bool entry_source::give_up()
{
    // A replaced entry must not be lost for a file that cannot be read: that change fails, and
    // is made again without the file.
    if (m_emit.stopped() || m_item.replaces || m_item.read_error == 0) return false;
    // Only the first call does the work, so the skip message is sent once; later calls just return
    // true.
    if (!m_given_up) {
        m_given_up = true;
        m_finished = true;
        m_current = nullptr;
        // The reported size becomes the bytes of the pieces copied before the failure.
        m_stats.record.size = m_read;
        m_pipeline->abandon(*m_item.pipeline_file);
        // The skip reason is 0 for a file that no longer exists (ENOENT) and 4 for any other
        // error.
        if (!m_emit.skipping(m_item.path, m_item.read_error == ENOENT ? 0 : 4)) return false;
    }
    return true;
}

// The compressed size counts 12 more bytes for an encrypted entry. spare1 carries the CRC as a
// signed 32-bit value. Progress is set to the full size.
void entry_source::finish()
{
    m_finished = true;
    // Without a pipeline file, the size of 0 from the constructor stays.
    if (m_item.pipeline_file) m_stats.record.size = m_read;
    m_stats.record.compressed_size = m_compressed + (m_encrypted ? 12 : 0);
    m_stats.record.spare1 = static_cast<std::int32_t>(m_crc);
    m_stats.record.ratio = compression_ratio(m_stats.record.size, m_stats.record.compressed_size);
    m_stats.set_progress(m_stats.record.size);
}

zip_int64_t entry_source::handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        // Only the readable command set is advertised, so libzip neither seeks in nor writes to
        // this source.
        return ZIP_SOURCE_SUPPORTS_READABLE;
    case ZIP_SOURCE_STAT: {
        // The macro checks that len can hold a zip_stat_t; if not, it sets m_error and yields
        // null.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &m_error);
        if (!st) return -1;
        if (!announce()) return fail(ZIP_ER_CANCELLED, 0);
        return stat(st);
    }
    case ZIP_SOURCE_OPEN:
        if (!announce()) return fail(ZIP_ER_CANCELLED, 0);
        return 0;
    case ZIP_SOURCE_READ:
        return read(data, len);
    case ZIP_SOURCE_CLOSE:
        // An entry without a pipeline file is never read to the end, so it is finished here
        // instead.
        if (!m_item.pipeline_file && !m_finished) finish();
        // The closing messages go out once, only for a finished entry, and never for a given-up
        // one.
        if (!m_finished || m_done_sent || m_given_up) return 0;
        m_done_sent = true;
        if (!m_emit.stats(TARN_MSG_STATUS, m_stats) || !m_emit.stats(TARN_MSG_DONE, m_stats))
            return fail(ZIP_ER_CANCELLED, 0);
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m_error, data, len);
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        return fail(ZIP_ER_OPNOTSUPP, 0);
    }
}

} // namespace tarn
