#pragma once

#include <string>
#include <vector>

namespace tarn::cli {

enum class zip_mode { add, remove, fix, date, comment };

// The command line of the tarnzip program, turned into the entry's argument list:
//   tarnzip [-P password] [-q] [switches] archive [names…] [-i patterns…] [-x patterns…]
// As with zip, switches group behind one '-' ("-rq", "-r9"), may stand after the archive and the
// names too (a switch ends an -i or -x list), "--" ends the switches, and a new archive's name
// without a suffix gets ".zip". -P, -q and --help belong to the program; every other switch goes
// to the library (with the value after -b, -n, -s and -t), which decides what it means.
struct zip_command_line
{
    zip_mode mode = zip_mode::add;
    bool show_help = false;
    bool quiet = false;
    bool encrypt = false;      // -e
    bool has_password = false; // -P given
    std::string archive;
    // args[0] is the password (empty: none), then switches, the archive and what follows it.
    std::vector<std::string> entry_args;
    std::string error; // set when the command line cannot be used
};

zip_command_line parse_zip_command_line(int argc, const char* const* argv);

} // namespace tarn::cli
