// A test seam for the crash-safety tests. When the environment variable WINTARN_TEST_CRASH_AT
// names a stage, the process kills itself with SIGKILL on reaching it, exactly as `kill -9` at
// that moment would; otherwise nothing happens. Stages of a change written in place:
//   journal-saved     the old tail is in the journal, the archive not yet touched
//   entry-written     the first new entry is written over the old directory
//   directory-written the new directory is written, the archive not yet truncated or synced
//   committed         the archive is complete and synced, the journal not yet removed
// and of a rewrite: temp-written (the new archive is complete beside the old one, not renamed).
#pragma once

namespace tarn {

void crash_point(const char* stage);

} // namespace tarn
