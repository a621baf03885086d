/*
 * Collects the indexes of the entries the name filter picks, in central-directory order, and can
 * leave out folder entries.
 */
#include "entry_selection.h"

#include "entry_info.h"

namespace tarn {

std::vector<std::size_t> select_entries(const cd_archive& archive, const name_filter& filter,
                                        bool without_folders)
{
    std::vector<std::size_t> out;
    // Asked once, so a filter that picks everything skips the per-name check.
    bool all = filter.selects_everything();
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        const cd_entry& e = archive.entries[i];
        if (without_folders && entry_is_directory(e)) continue;
        if (all || filter.selects(e.name)) out.push_back(i);
    }
    return out;
}

} // namespace tarn
