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

std::string folder_of(const std::string& path);
// The file a path names once every symbolic link is followed (also a link to a file not yet
// made): archives are changed, locked and journaled at the real file, so a link to an archive
// stays a link. The path itself when it cannot be resolved.
std::string real_file_path(const std::string& path);
std::string base_name_of(const std::string& path);
bool sync_folder(const std::string& folder);

// 150 for a full disk or quota, 400 for anything else.
std::uint32_t write_error_code(int error);

} // namespace tarn
