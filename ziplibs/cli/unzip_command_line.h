#pragma once

#include <string>
#include <vector>

namespace tarn::cli {

enum class unzip_mode { extract, list, test, comment };

// The command line of the tarnunzip program, turned into the entry's argument list:
//   tarnunzip [-P password] [-q] [switches] archive [names…] [-x patterns…] [-d folder]
// -P, -q, -l (the same as -v) and --help belong to the program; every other argument is passed
// on as it stands, so the library alone decides what its switches mean.
struct unzip_command_line
{
    unzip_mode mode = unzip_mode::extract;
    bool show_help = false;
    bool quiet = false;
    std::string archive;
    // args[0] is the password (empty: none), then switches, the archive and what follows it.
    std::vector<std::string> entry_args;
    // Set when the command line cannot be used; the text says why.
    std::string error;
};

unzip_command_line parse_unzip_command_line(int argc, const char* const* argv);

} // namespace tarn::cli
