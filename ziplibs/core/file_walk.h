// Finding the files an add names: plain paths, masks and, with -r, the folders below them.
//
// A name without wildcards is a path: a file is taken as it stands (hidden or not), a folder is
// walked with `recurse` and otherwise only becomes a folder entry (with `folders`). A name with
// wildcards is a mask: its folder part up to the first wildcard is walked (only one level without
// `recurse`) and a file is taken when the rest of the mask matches its path below that folder or,
// when recursing, its own name (pattern.h rules). Every name is first made lexical: "." parts go
// and ".." takes the part before it away ("a/../b/f" is "b/f").
// Walks pass over hidden names (a leading '.') unless `hidden`. Links are followed: a link to a
// file is taken as a file under the link's name, a link to a folder is walked under its name,
// except when that folder is already being walked further up (a loop). The same path met twice
// is listed once, first place wins; two paths of one file (hard links, a link and its target)
// are two files.
// Nothing is passed over without a word: a dangling link, a loop, a FIFO, socket or device, a
// folder that cannot be read and a path too long for the system are reported with reason 4.
// Every file is opened once here, so a vanished or unreadable one is reported now, before
// anything is written: reason 0 for a path that does not exist (any more), 4 for one that cannot
// be opened. A mask that matches nothing is not a problem.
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
// `lexical_path`: the path with "." and empty parts dropped and each ".." taking away the part
// before it (kept where there is none to take, as in "../x"); "." or "/" for what is left empty.
std::string lexical_path(const std::string& path);
// The parts of a path between its slashes, without empty and "." parts.
std::vector<std::string> path_parts(const std::string& path);

walk_result walk_names(const std::vector<std::string>& names, const walk_options& options,
                       const std::function<bool(const std::string&, const struct stat&)>& ignore);

} // namespace tarn
