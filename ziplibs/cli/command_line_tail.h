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

// argv[first] is the first argument that is not a switch: the archive. Fills the line's archive
// and entry_args (the password, the switches, then the archive and everything after it), or sets
// show_help (nothing given at all) or error (switches but no archive).
template <class CommandLine>
void finish_command_line(CommandLine& line, int argc, const char* const* argv, int first,
                         const std::string& password, const std::vector<std::string>& switches)
{
    if (first >= argc) {
        if (argc <= 1)
            line.show_help = true;
        else
            line.error = "no archive given";
        return;
    }
    line.archive = argv[first];
    line.entry_args.push_back(password);
    line.entry_args.insert(line.entry_args.end(), switches.begin(), switches.end());
    for (int i = first; i < argc; ++i)
        line.entry_args.emplace_back(argv[i]);
}

} // namespace tarn::cli
