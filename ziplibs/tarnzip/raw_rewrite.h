// A new archive that keeps some of the old one's entries exactly as they are.
//
// Each kept entry's local record (header, data, data descriptor) is copied byte for byte in the
// order the records stand in the file, in the kernel where the file system allows (no pass
// through our memory; a shared extent where it can). The central records follow, each as it was
// but for its local-header offset, then new end records with the archive comment. Nothing is
// decoded or encoded again, so encrypted entries and unknown methods come through untouched,
// and the stub before the archive stays. The caller has checked that every kept entry's local
// record was found and overlaps no other.
#pragma once

#include <cstdint>
#include <vector>

namespace tarn {

class archive_change;

// True when a kept entry's local record (header, data, descriptor) holds where another entry,
// kept or not, begins: the central directory points one entry into another's bytes, and copying
// would carry one entry's data as part of the other.
bool kept_records_overlap(archive_change& change, const std::vector<bool>& keep);

// keep[i] for entry i of change.archive(). Commits the change; a result code otherwise, with
// the archive as it was.
std::uint32_t rewrite_keeping(archive_change& change, const std::vector<bool>& keep);

} // namespace tarn
