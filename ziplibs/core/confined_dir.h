// Creating files below a folder without ever leaving it through a link.
//
// open_folder walks the parts one openat() at a time with O_NOFOLLOW | O_DIRECTORY, creating
// missing ones when asked, so a link already on disk (or made by an earlier entry) ends the walk
// with ELOOP / ENOTDIR instead of being followed. create_temp_file makes a new, exclusive,
// never-followed file in a folder for content that is renamed into place only when complete.
// All functions return -1 / false and leave errno set on failure.
#pragma once

#include "unique_fd.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace tarn {

unique_fd open_folder(int root_fd, const std::vector<std::string>& parts, bool create);

// Opens (creating with parents, following links as the user typed them) the destination root.
unique_fd open_destination_root(const std::string& path);

// Creates ".tarn-XXXXXXXXXX.tmp" in dir_fd with the given permission bits (umask applies),
// open for reading and writing (so it can be mapped), holding an exclusive flock on it for as
// long as the returned descriptor is open.
unique_fd create_temp_file(int dir_fd, mode_t mode, std::string& name);

// Removes the files of create_temp_file in dir_fd that no run holds a lock on any more: those
// of runs killed before renaming them into place.
void remove_stale_temp_files(int dir_fd);

} // namespace tarn
