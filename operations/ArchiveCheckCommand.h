#pragma once
// The commands that check or mend the open archive as a whole: Test, Fix (normal and
// aggressive) and Update Archive Date.

class ExplorerServices;

namespace operations {

class ZipFeedback;

// Tests every entry. A clean result says so in an information box; any other result is
// reported and closes the archive. The password and multidisk mode are cleared first, so
// encrypted entries ask again. The feedback words its skip warnings for a test meanwhile.
void TestArchive(ExplorerServices& services, ZipFeedback& feedback);

// Rebuilds the archive's central directory (Aggressive: salvages every entry whose data checks
// out from a scan of the whole file). An archive too damaged to mend is closed (and so not
// listed again).
void FixArchive(ExplorerServices& services, bool Aggressive);

// Sets the archive file's date to its newest entry's; the list is not read again.
void UpdateArchiveDate(ExplorerServices& services);

} // namespace operations
