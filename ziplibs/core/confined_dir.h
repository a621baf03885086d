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

// Creates ".tarn-XXXXXXXX.tmp" in dir_fd with the given permission bits (umask applies).
unique_fd create_temp_file(int dir_fd, mode_t mode, std::string& name);

} // namespace tarn
