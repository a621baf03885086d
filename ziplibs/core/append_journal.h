// The journal of a change written in place (an append or a new archive comment).
//
// Before the first byte of the archive is overwritten, the tail that will be overwritten (from
// `offset` to the end: the old central directory) is copied to "<archive>.tarn-journal" beside
// it with a header naming the archive's inode and old size and a CRC over everything, and the
// journal and its folder are synced. Rolling back (error, abort, full disk) writes the tail back
// and truncates to the old size. A crash leaves the journal behind: the next writer, holding
// the archive's lock, calls recover_interrupted_change() first, which restores the old archive
// when the journal is complete and belongs to this file, and otherwise only removes it (a journal
// cut short means the archive was not touched yet).
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

std::string journal_path(const std::string& archive);

// Saves [offset, end of file) of the archive open read/write on fd. false with errno set.
bool save_journal(const std::string& archive, int fd, std::uint64_t offset);
// Puts the journal's tail back into the archive open on fd and truncates to the old size,
// synced, then removes the journal. false with errno set when that could not be done.
bool restore_from_journal(const std::string& archive, int fd);
// Removes the journal once the change is complete on disk.
void drop_journal(const std::string& archive);

enum class recovery { nothing, restored, discarded, failed };
recovery recover_interrupted_change(const std::string& archive);

} // namespace tarn
