// What the tarnzip and tarnunzip command lines share once each has read its own switches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn::cli {

inline bool is_switch(std::string_view arg)
{
    return arg.size() > 1 && arg.front() == '-';
}

// What follows the archive: names, include and exclude patterns, a destination folder.
struct entry_lists
{
    std::vector<std::string> names;
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    std::string destination; // empty: none given

    // Where the next argument that is not a switch goes: after "-i" or "-x", their patterns.
    enum class list { names, includes, excludes } adding = list::names;
    void take(std::string arg)
    {
        (adding == list::includes   ? includes
         : adding == list::excludes ? excludes
                                    : names)
            .push_back(std::move(arg));
    }
};

// The entry's argument list: the password, the switches (with their values), the archive, the
// names, then "-i" and "-x" with their patterns and "-d" with the folder. An archive name that
// begins with '-' (given after "--") gets "./" in front, so the library cannot take it for a
// switch.
std::vector<std::string> library_arguments(const std::string& password,
                                           const std::vector<std::string>& switches,
                                           const std::string& archive, const entry_lists& lists);

// The archive the user means: the name as given when such a file exists, else the name with
// ".zip" or ".ZIP" added when one of those exists (as unzip looks: a folder "k" does not hide
// "k.zip"), else the name as given.
std::string existing_archive_name(const std::string& given);
// The name of an archive to write: ".zip" is added when the last part of the name has no
// suffix and no file of that name exists (as zip names a new archive).
std::string new_archive_name(const std::string& given);

} // namespace tarn::cli
