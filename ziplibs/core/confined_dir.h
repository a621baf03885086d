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

// One part below parent_fd, made when missing and `create` is set (`created` then tells).
unique_fd open_folder_part(int parent_fd, const std::string& part, bool create, bool& created);

// The folders of the last path opened below a root, each kept open: paths that share their
// beginning with the last one open only the parts that differ (entries mostly come folder by
// folder, and a walk from the root cost several system calls per file).
class open_folders
{
public:
    struct opened
    {
        int fd = -1;          // the folder; -1 on failure, errno set. Valid until the next call
        bool fresh = false;   // the folder itself was opened by this call, not kept from before
        bool created = false; // ... and made by it
    };

    explicit open_folders(int root_fd) : m_root(root_fd) {}
    opened open(const std::vector<std::string>& parts, bool create);
    void clear();

private:
    int m_root;
    std::vector<std::string> m_parts;
    std::vector<unique_fd> m_fds; // m_fds[i]: the folder m_parts[0..i]
};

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
