#pragma once

namespace tarn::cli {

// libzip turns every entry's DOS time into a time_t with mktime(), and glibc's mktime() checks
// /etc/localtime again on every call while TZ is unset: one stat per entry, 100,000 for a large
// archive. Naming the same zone file in TZ lets glibc see that nothing changed and skip the stat.
// Call before the first time conversion; an existing TZ is left as it is.
void keep_timezone_loaded();

} // namespace tarn::cli
