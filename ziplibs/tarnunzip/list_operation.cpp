#include "operations.h"
#include "result_codes.h"
#include "unmatched_names.h"

namespace tarn {

// Streams the central directory (twice when names select only some entries: message 70 needs
// the count first), so listing a huge archive holds one entry at a time.
std::uint32_t run_list(const unzip_options& options, const archive_session& session, emitter& emit)
{
    const name_filter& filter = options.filter;
    bool all = filter.selects_everything();
    std::uint64_t count = session.archive().entry_count;
    if (!all) {
        count = 0;
        bool read = session.for_each_entry([&](const cd_entry& e) {
            if (filter.selects(e.name)) ++count;
            return true;
        });
        if (!read) return result::bad_archive;
    }
    if (!emit.count(static_cast<std::int32_t>(count))) return result::aborted;

    unmatched_names unmatched(options.names);
    bool stopped = false;
    bool read = session.for_each_entry([&](const cd_entry& e) {
        unmatched.note(e.name);
        if (!all && !filter.selects(e.name)) return true;
        stopped = !emit.stats(TARN_MSG_LISTING, make_entry_stats(e));
        return !stopped;
    });
    if (stopped) return result::aborted;
    if (!read) return result::bad_archive;
    if (!unmatched.any()) return result::ok;
    return unmatched.report(emit) ? result::skipped : result::aborted;
}

} // namespace tarn
