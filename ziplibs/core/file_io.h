// Small POSIX helpers the writing side shares: whole writes and reads that retry short
// transfers, syncing a file's folder so a rename or unlink survives a power loss, and the result
// code a failed write means.
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

// false with errno set when not every byte could be written / read (a short read at the end of
// the file counts as a failure with errno 0).
bool write_all(int fd, const void* data, std::size_t size);
bool pwrite_all(int fd, const void* data, std::size_t size, std::uint64_t offset);
bool pread_all(int fd, void* data, std::size_t size, std::uint64_t offset);
// Copies size bytes from one file to another, in the kernel where the file systems allow it
// (copy_file_range: no pass through our memory, a shared extent where the file system can),
// else through a buffer. false with errno set, as above.
bool copy_range(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                std::uint64_t size);

std::string folder_of(const std::string& path);
// The file a path names once every symbolic link is followed (also a link to a file not yet
// made): archives are changed, locked and journaled at the real file, so a link to an archive
// stays a link. The path itself when it cannot be resolved.
std::string real_file_path(const std::string& path);
std::string base_name_of(const std::string& path);
bool sync_folder(const std::string& folder);
// Removes the files directly in folder: not its subfolders, and of a link only the link.
void remove_files_in(const std::string& folder);

// 150 for a full disk or quota, 400 for anything else.
std::uint32_t write_error_code(int error);

} // namespace tarn
