// Finding the files an add names: plain paths, masks and, with -r, the folders below them.
//
// A name without wildcards is a path: a file is taken as it stands (hidden or not), a folder is
// walked with `recurse` and otherwise only becomes a folder entry (with `folders`). A name with
// wildcards is a mask: its folder part up to the first wildcard is walked (only one level without
// `recurse`) and a file is taken when the rest of the mask matches its path below that folder or,
// when recursing, its own name (pattern.h rules). Walks pass over hidden names (a leading '.')
// unless `hidden`, do not descend through links to folders, and pass over special files.
// The same file met twice (by device and inode) is listed once, first place wins.
// Every file is opened once here, so a vanished or unreadable one is reported now, before
// anything is written: reason 0 for a named path that does not exist, 4 for one that cannot be
// opened (or is not a regular file). A mask that matches nothing is not a problem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace tarn {

struct walk_options
{
    bool recurse = false;
    bool hidden = false;
    bool folders = false;
};

struct found_path
{
    std::string path; // as named, or the mask's folder joined with the path below it
    bool directory = false;
    bool named = false; // named outright (not met by a mask or a walk)
    struct stat st
    {
    };
};

struct walk_result
{
    std::vector<found_path> found;                              // in the order met
    std::vector<std::pair<std::string, std::uint8_t>> problems; // path, skip reason
    std::vector<std::string> walked_folders; // folders whose contents were taken, deepest last
};

// `ignore` tells files never to take (the archive itself and its temporary files).
walk_result walk_names(const std::vector<std::string>& names, const walk_options& options,
                       const std::function<bool(const std::string&, const struct stat&)>& ignore);

} // namespace tarn
