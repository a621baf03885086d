/*
 * Runs one entry on the calling thread. run() first takes the decode-ahead result when the entry
 * has a job, delivers it and gives its buffers back; only a not_done result goes on to a local
 * decode. attempt() picks the local path by large_path(): into the sink's own room, whole into a
 * kept buffer, or streamed in chunks. with_passwords() drives attempt() over the given, earlier
 * good and asked-for passwords, and records each one that is refused so none is tried twice for
 * the entry.
 */
#include "entry_runner.h"

#include "page_trimmer.h"

#include <algorithm>
#include <tarn.h>

namespace tarn {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

// After a local whole-entry decode, buffers grown past 4 MiB are released; smaller ones stay for
// reuse.
constexpr std::size_t kept_buffer_limit = 4u << 20;

// Only these two statuses mean another password may help; any other status ends the password
// search.
bool password_refused(decode_status s)
{
    return s == decode_status::wrong_password || s == decode_status::need_password;
}

} // namespace

decode_status entry_runner::run(std::size_t index, std::size_t job, entry_stats& stats,
                                entry_sink& sink)
{
    const cd_entry& e = m_session.archive().entries[index];
    bool given_failed = false;
    if (job != no_job) {
        ahead_result r = m_ahead->take(job);
        decode_status status = r.status;
        given_failed = r.password_tried;
        if (status == decode_status::ok) status = deliver(r.data.span(), stats, sink);
        // Any status other than not_done is final, even a failure. not_done means the worker left
        // the entry, so it is decoded here once the result's buffers are given back.
        bool done = r.status != decode_status::not_done;
        m_ahead->give_back(std::move(r));
        if (done) return status;
    }
    decode_status pre = precheck(e);
    if (pre != decode_status::ok) return pre;
    if (!e.encrypted()) return attempt(index, nullptr, stats, sink);
    return with_passwords(index, given_failed, stats, sink);
}

decode_status entry_runner::deliver(std::span<const std::uint8_t> data, entry_stats& stats,
                                    entry_sink& sink)
{
    if (!sink.write_whole(data)) return decode_status::sink_failed;
    stats.set_progress(data.size());
    return m_emit.stats(TARN_MSG_STATUS, stats) ? decode_status::ok : decode_status::stopped;
}

decode_status entry_runner::attempt(std::size_t index, const char* password, entry_stats& stats,
                                    entry_sink& sink)
{
    const cd_entry& e = m_session.archive().entries[index];
    // The sink is reset before every attempt, so a retry with another password starts from empty
    // output.
    if (!sink.restart()) return decode_status::sink_failed;
    large_entry_path large = large_path(e);
    if (large == large_entry_path::in_place) {
        // The input buffer is kept for the next large entry: fresh pages cost as much as the read.
        std::span<std::uint8_t> room;
        if (!sink.room_for_whole(e.size, room)) return decode_status::sink_failed;
        // An empty room means the sink offers none, and the entry falls through to decode_whole
        // below.
        if (!room.empty()) {
            decode_status s;
            if (sink.room_is_file_mapping()) {
                page_trimmer trimmer(room);
                s = m_decoder.decode_into(index, e, password, room);
            } else {
                s = m_decoder.decode_into(index, e, password, room);
            }
            if (s != decode_status::ok) return s;
            stats.set_progress(e.size);
            return m_emit.stats(TARN_MSG_STATUS, stats) ? decode_status::ok
                                                        : decode_status::stopped;
        }
    }
    // in_place entries without room land here too; stream entries and any that do not fit in
    // memory are streamed below, with progress reported after each chunk.
    if (fits_in_memory(e) && large != large_entry_path::stream) {
        decode_status s = m_decoder.decode_whole(index, e, password, m_buffer);
        if (s == decode_status::ok) s = deliver(m_buffer.span(), stats, sink);
        // Entries decoded here are the few the workers left; keep no large buffer for them.
        for (byte_buffer* b : {&m_buffer, &m_decoder.input_buffer()})
            if (b->capacity() > kept_buffer_limit) b->release();
        return s;
    }
    auto progress = [&](std::uint64_t produced) {
        stats.set_progress(produced);
        return m_emit.stats(TARN_MSG_STATUS, stats);
    };
    return m_decoder.decode_stream(index, e, password, sink, progress);
}

decode_status entry_runner::with_passwords(std::size_t index, bool given_failed, entry_stats& stats,
                                           entry_sink& sink)
{
    if (m_passwords.skip_all) return decode_status::password_skipped;
    std::vector<std::string> failed;
    // When the worker already tried the given password, it counts as failed so it is not tried
    // again here.
    if (given_failed) failed.push_back(m_passwords.given);

    // nullopt: this password failed, try another.
    auto try_password = [&](const std::string& pw) -> std::optional<decode_status> {
        decode_status s = attempt(index, pw.c_str(), stats, sink);
        if (password_refused(s)) {
            failed.push_back(pw);
            return std::nullopt;
        }
        // Any outcome other than a refused password ends the search; a password that worked is
        // remembered for later entries.
        if (s == decode_status::ok && !contains(m_passwords.good, pw))
            m_passwords.good.push_back(pw);
        return s;
    };

    std::vector<std::string> known;
    if (!m_passwords.given.empty()) known.push_back(m_passwords.given);
    for (const std::string& pw : m_passwords.good)
        if (!contains(known, pw)) known.push_back(pw);
    for (const std::string& pw : known) {
        if (contains(failed, pw)) continue;
        if (auto s = try_password(pw)) return *s;
    }

    const std::string& name = m_session.archive().entries[index].name;
    for (;;) {
        password_answer answer;
        if (!m_emit.password(name, answer)) return decode_status::stopped;
        if (answer.action == password_action::skip_all) m_passwords.skip_all = true;
        // An answer other than try_password, or a password that already failed, skips the entry;
        // skip_all also makes every later encrypted entry return password_skipped at once.
        if (answer.action != password_action::try_password || contains(failed, answer.password))
            return decode_status::password_skipped;
        if (auto s = try_password(answer.password)) return *s;
    }
}

} // namespace tarn
