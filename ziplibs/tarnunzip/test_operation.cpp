#include "decode_ahead.h"
#include "entry_runner.h"
#include "entry_selection.h"
#include "operations.h"
#include "result_codes.h"

namespace tarn {

std::uint32_t run_test(const unzip_options& options, const archive_session& session, emitter& emit)
{
    const cd_archive& archive = session.archive();
    std::vector<std::size_t> selected = select_entries(archive, options.filter, false);
    if (!emit.count(static_cast<std::int32_t>(selected.size()))) return result::aborted;

    std::vector<std::size_t> job_of(selected.size(), entry_runner::no_job);
    std::vector<std::size_t> ahead_indexes;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        if (!worth_decoding_ahead(archive.entries[selected[k]], options.password)) continue;
        job_of[k] = ahead_indexes.size();
        ahead_indexes.push_back(selected[k]);
    }
    decode_ahead ahead(session.path(), session.fd(), archive, std::move(ahead_indexes),
                       options.password);
    password_state passwords{options.password, {}, false};
    entry_runner runner(emit, session, passwords, &ahead);
    discarding_sink sink;

    std::size_t tested = 0, failed = 0, skipped = 0;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const cd_entry& e = archive.entries[selected[k]];
        entry_stats stats = make_entry_stats(e);
        if (!emit.stats(TARN_MSG_TESTING, stats)) return result::aborted;
        decode_status s = runner.run(selected[k], job_of[k], stats, sink);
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
    if (failed) return result::test_failed;
    if (tested == 0) return result::nothing_tested;
    return skipped ? result::skipped : result::ok;
}

} // namespace tarn
