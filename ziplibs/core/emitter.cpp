/*
 * Builds the stats record of an entry and passes messages through one gate, send, which every
 * message method calls. Once a callback answers 1, the stop latches and later sends return false
 * without reaching the callback again. Question methods hand the callback a zeroed buffer or
 * record, then read its answer back. When no callback is set they ignore the buffer and keep the
 * defaults: keep the file, skip the entry, no comment.
 */
#include "emitter.h"

#include "cdscan.h"
#include "dostime.h"
#include "entry_info.h"
#include "stored_name.h"
#include "utf8.h"

#include <cstring>
#include <vector>

namespace tarn {

namespace {

constexpr std::size_t max_entry_comment = 255;

// Reads at most capacity - 1 bytes, so a buffer the callback filled to the end with no terminator
// still gives a bounded string.
std::string read_buffer(const char* buffer, std::size_t capacity)
{
    return std::string(buffer, ::strnlen(buffer, capacity - 1));
}

} // namespace

void entry_stats::set_progress(std::uint64_t processed)
{
    record.processed = processed;
    std::uint64_t size = record.size;
    // The percentage goes through long double so processed * 100 cannot overflow. For example, 50
    // of 200 gives 25, and a zero-size entry counts as 100.
    record.progress = static_cast<std::uint8_t>(
        size == 0 ? 100
                  : static_cast<unsigned>((static_cast<long double>(processed) * 100) / size));
    // Processed can pass size when more bytes arrive than the record states, so the value is
    // capped at 100.
    if (record.progress > 100) record.progress = 100;
}

entry_stats make_entry_stats(const cd_entry& e)
{
    entry_stats s;
    std::int64_t mtime = entry_mtime(e);
    // The comment is cut to 255 bytes on a UTF-8 boundary, so its length fits the one-byte
    // comment_length.
    s.comment =
        std::string(utf8::truncate(decode_stored_text(e.raw_comment, e.flags), max_entry_comment));
    // The pointer goes into e.name, so the cd_entry must outlive any use of this record.
    s.record.name = e.name.c_str();
    s.record.size = e.size;
    s.record.compressed_size = e.compressed_size;
    s.record.attributes = entry_attributes(e);
    s.record.dos_datetime = unix_to_dos(mtime);
    // The CRC's bits are stored as a signed value in spare1.
    s.record.spare1 = static_cast<std::int32_t>(e.crc);
    s.record.ratio = compression_ratio(e.size, e.compressed_size);
    s.record.spare_byte = static_cast<std::uint8_t>(e.real_method());
    s.record.spare_flag = e.encrypted() ? 1 : 0;
    s.record.comment_length = static_cast<std::uint8_t>(s.comment.size());
    s.record.mtime = mtime;
    return s;
}

bool emitter::send(std::int32_t message, void* data)
{
    if (m_stopped) return false;
    // Only an answer of 1 stops the run; any other answer lets it go on.
    if (m_cb && m_cb(message, data, m_user) == 1) m_stopped = true;
    return !m_stopped;
}

bool emitter::count(std::int32_t n)
{
    return send(TARN_MSG_COUNT, &n);
}

bool emitter::stats(std::int32_t message, const entry_stats& stats)
{
    // The comment pointer is set again on a copy at send time, because the pointer stored in the
    // record may point into an entry_stats that was since copied or moved.
    tarn_stats copy = stats.record;
    copy.comment = stats.comment.data();
    return send(message, &copy);
}

bool emitter::skipping(const std::string& name, std::uint8_t reason)
{
    tarn_skipping s{name.c_str(), reason};
    return send(TARN_MSG_SKIPPING, &s);
}

bool emitter::name(std::int32_t message, const std::string& name)
{
    return send(message, const_cast<char*>(name.c_str()));
}

bool emitter::comment(std::string_view text)
{
    std::string copy(utf8::truncate(text, 0xFFFF));
    tarn_comment_delivered c{copy.c_str(), static_cast<std::uint16_t>(copy.size())};
    return send(TARN_MSG_COMMENT, &c);
}

bool emitter::replace(const std::string& name, std::uint8_t decision, replace_answer& answer)
{
    char buffer[TARN_NAME_BUFFER] = {};
    tarn_replace r{name.c_str(), buffer, decision};
    bool go_on = send(TARN_MSG_REPLACE, &r);
    // With no callback the answer stays "keep" with no new name, whatever the record holds.
    answer.replace = m_cb && r.decision == 1;
    answer.new_name = m_cb ? read_buffer(buffer, sizeof buffer) : std::string();
    return go_on;
}

bool emitter::password(const std::string& name, password_answer& answer)
{
    char buffer[TARN_PASSWORD_BUFFER] = {};
    tarn_password p{name.c_str(), buffer, TARN_PWD_SKIP};
    bool go_on = send(TARN_MSG_PASSWORD, &p);
    answer.password = read_buffer(buffer, sizeof buffer);
    // Any status other than TRY or SKIP_ALL, and every case with no callback, falls back to
    // skipping the entry.
    switch (m_cb ? int(p.status) : int(TARN_PWD_SKIP)) {
    case TARN_PWD_TRY:
        answer.action = password_action::try_password;
        break;
    case TARN_PWD_SKIP_ALL:
        answer.action = password_action::skip_all;
        break;
    default:
        answer.action = password_action::skip;
        break;
    }
    return go_on;
}

bool emitter::comment_wanted(std::string& text, bool& given)
{
    std::vector<char> buffer(TARN_COMMENT_BUFFER, '\0');
    tarn_comment_wanted w{buffer.data(), 0, 0};
    bool go_on = send(TARN_MSG_COMMENT_WANTED, &w);
    given = m_cb && w.given == 1;
    // The stated length is capped at the buffer size, so a wrong length cannot read past it.
    text = given ? std::string(buffer.data(), std::min<std::size_t>(w.length, buffer.size()))
                 : std::string();
    return go_on;
}

bool emitter::new_disk(std::int32_t disk)
{
    return send(TARN_MSG_NEW_DISK, &disk);
}

} // namespace tarn
