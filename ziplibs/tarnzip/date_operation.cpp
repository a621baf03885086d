// Archive date: the archive file takes the time of its newest file entry.
#include "archive_change.h"
#include "entry_info.h"
#include "operations.h"
#include "result_codes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tarn {

// Sets the archive file's modification time to the newest mtime among its entries that are neither
// folders nor volume labels, and leaves the access time alone through UTIME_OMIT. For example,
// files at 100 and 250 plus a folder at 900 give 250. With no such entry the result is
// no_file_entries, and a failed futimens gives no_access.
std::uint32_t run_archive_date(const zip_options& options, emitter& emit)
{
    (void)emit;
    archive_change change;
    if (std::uint32_t code = change.open(options.archive, false, options.temp_folder)) return code;
    bool any = false;
    std::int64_t newest = 0;
    for (const cd_entry& e : change.archive().entries) {
        if (entry_is_directory(e) || (entry_attributes(e) & TARN_ATTR_VOLUME)) continue;
        std::int64_t t = entry_mtime(e);
        newest = any ? std::max(newest, t) : t;
        any = true;
    }
    if (!any) return result::no_file_entries;
    struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(newest), 0}};
    return ::futimens(change.fd(), times) == 0 ? result::ok : result::no_access;
}

} // namespace tarn
