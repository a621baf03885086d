/*
 * Tests the selected entries of an open archive in two passes. The first pass picks the entries
 * that go to a decode-ahead queue and sizes the discarding sink. The second runs each entry
 * through entry_runner and counts passes, data failures and skips. Names given on the call that
 * match no stored name are reported afterwards, and the counts choose the result, with failures
 * ranked first.
 */
#include "decode_ahead.h"
#include "entry_runner.h"
#include "entry_selection.h"
#include "operations.h"
#include "result_codes.h"
#include "unmatched_names.h"

#include <algorithm>

namespace tarn {

namespace {

// Entries whose local header was not read pass here; only a local header that was read and differs
// from the central record fails.
bool headers_agree(const cd_entry& e)
{
    return !e.local_ok || e.local_agrees; // a missing local header is the decoder's to report
}

} // namespace

std::uint32_t run_test(const unzip_options& options, const archive_session& session, emitter& emit)
{
    const cd_archive& archive = session.archive();
    std::vector<std::size_t> selected = select_entries(archive, options.filter, false);
    if (!emit.count(static_cast<std::int32_t>(selected.size()))) return result::aborted;

    // job_of maps each selected position to its slot in ahead_indexes, or to no_job when the entry
    // is decoded in turn; selected {3,7,9} with only 7 eligible gives {no_job, 0, no_job}.
    std::vector<std::size_t> job_of(selected.size(), entry_runner::no_job);
    std::vector<std::size_t> ahead_indexes;
    std::uint64_t largest_room = 0;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const cd_entry& e = archive.entries[selected[k]];
        // The sink gets room for the largest agreeing entry on the in_place large path, and
        // entries on any large path stay out of the decode-ahead queue.
        if (headers_agree(e) && large_path(e) == large_entry_path::in_place)
            largest_room = std::max(largest_room, e.size);
        if (!headers_agree(e) || large_path(e) != large_entry_path::none ||
            !worth_decoding_ahead(e, options.password))
            continue;
        job_of[k] = ahead_indexes.size();
        ahead_indexes.push_back(selected[k]);
    }
    decode_ahead ahead(session.path(), session.file(), archive, std::move(ahead_indexes),
                       options.password);
    password_state passwords{options.password, {}, false};
    entry_runner runner(emit, session, passwords, &ahead);
    discarding_sink sink(largest_room);

    std::size_t tested = 0, failed = 0, skipped = 0;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const cd_entry& e = archive.entries[selected[k]];
        entry_stats stats = make_entry_stats(e);
        if (!emit.stats(TARN_MSG_TESTING, stats)) return result::aborted;
        // A local header that tells another story than the central record is a damaged entry
        // even when the data check out: tools that read the local headers would see another file.
        decode_status s = headers_agree(e) ? runner.run(selected[k], job_of[k], stats, sink)
                                           : decode_status::corrupt;
        if (s == decode_status::stopped) return result::aborted;
        if (s == decode_status::ok) {
            ++tested;
        } else {
            if (is_data_failure(s))
                ++failed;
            else
                ++skipped;
            if (!emit.skipping(e.name, skip_reason(s))) return result::aborted;
        }
        if (!emit.stats(TARN_MSG_DONE, stats)) return result::aborted;
    }
    unmatched_names unmatched(options.names);
    for (const cd_entry& e : archive.entries)
        unmatched.note(e.name);
    if (!unmatched.report(emit)) return result::aborted;
    // Precedence: a data failure outranks unmatched names, which outrank an empty test, which
    // outranks plain skips.
    if (failed) return result::test_failed;
    if (unmatched.any()) return result::skipped;
    if (tested == 0) return result::nothing_tested;
    return skipped ? result::skipped : result::ok;
}

} // namespace tarn
