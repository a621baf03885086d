#pragma once

#include <string>
#include <vector>

namespace tarn::cli {

enum class zip_mode { add, remove, fix, date, comment };

// The command line of the tarnzip program, turned into the entry's argument list:
//   tarnzip [-P password] [-q] [switches] archive [names…] [-i patterns…] [-x patterns…]
// -P, -q and --help belong to the program; every other argument is passed on as it stands (with
// the value after -b, -n and -t), so the library alone decides what its switches mean.
struct zip_command_line
{
    zip_mode mode = zip_mode::add;
    bool show_help = false;
    bool quiet = false;
    std::string archive;
    // args[0] is the password (empty: none), then switches, the archive and what follows it.
    std::vector<std::string> entry_args;
    std::string error; // set when the command line cannot be used
};

zip_command_line parse_zip_command_line(int argc, const char* const* argv);

} // namespace tarn::cli
