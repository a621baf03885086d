// Delete: the named entries go, every other entry is copied raw into a new archive.
#include "archive_change.h"
#include "name_filter.h"
#include "operations.h"
#include "pattern.h"
#include "raw_rewrite.h"
#include "result_codes.h"

#include <algorithm>
#include <tarn.h>

namespace tarn {

std::uint32_t run_delete(const zip_options& options, emitter& emit)
{
    archive_change change;
    if (std::uint32_t code = change.open(options.archive, false, options.temp_folder)) return code;
    if (options.names.empty() || change.is_new()) return result::nothing_to_do;

    const cd_archive& archive = change.archive();
    name_filter filter(options.names, options.includes, options.excludes);
    std::vector<std::size_t> chosen;
    std::vector<bool> keep(archive.entries.size(), true);
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        const cd_entry& e = archive.entries[i];
        if (filter.selects(e.name)) {
            chosen.push_back(i);
            keep[i] = false;
        } else if (!e.local_ok || e.overlaps) {
            // It would have to be copied, and its data cannot be found intact.
            return result::corrupt_data;
        }
    }
    // A name or mask that matches no stored name at all (before -i and -x) is reported.
    std::vector<std::string> unmatched;
    for (const std::string& n : options.names)
        if (std::none_of(archive.entries.begin(), archive.entries.end(),
                         [&](const cd_entry& e) { return pattern_match(n, e.name); }))
            unmatched.push_back(n);
    if (chosen.empty() && unmatched.empty()) return result::nothing_to_do;
    if (kept_records_overlap(change, keep)) return result::corrupt_data;

    if (!emit.count(static_cast<std::int32_t>(chosen.size()))) return result::aborted;
    for (const std::string& n : unmatched)
        if (!emit.skipping(n, TARN_SKIP_NOT_FOUND)) return result::aborted;
    if (chosen.empty()) return result::skipped;
    for (std::size_t i : chosen)
        if (!emit.name(TARN_MSG_DELETING, archive.entries[i].name)) return result::aborted;
    std::uint32_t code = rewrite_keeping(change, keep);
    return code == result::ok && !unmatched.empty() ? result::skipped : code;
}

} // namespace tarn
