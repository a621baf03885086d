#pragma once
// The commands that check or mend the open archive as a whole: Test, Fix (normal and
// aggressive) and Update Archive Date.

class ExplorerServices;

namespace operations {

class ZipFeedback;

// Tests every entry. A clean result says so in an information box; any other result is
// reported and closes the archive. The password and multidisk mode are cleared first, so
// encrypted entries ask again. The feedback words its skip warnings for a test meanwhile.
// Each command returns its verdict: 0 success, 1 warning, 2 failure (2 when no archive is open).
int TestArchive(ExplorerServices& services, ZipFeedback& feedback);

// Rebuilds the archive's central directory (Aggressive: salvages every entry whose data checks
// out from a scan of the whole file). An archive too damaged to mend is closed (and so not
// listed again).
int FixArchive(ExplorerServices& services, bool Aggressive);

// Sets the archive file's date to its newest entry's; the list is not read again.
int UpdateArchiveDate(ExplorerServices& services);

} // namespace operations
