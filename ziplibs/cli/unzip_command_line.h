#pragma once

#include <string>
#include <vector>

namespace tarn::cli {

enum class unzip_mode { extract, list, test, comment };

// The command line of the tarnunzip program, turned into the entry's argument list:
//   tarnunzip [-P password] [-q] [switches] archive [names…] [-x patterns…] [-d folder]
// As with unzip, switches group behind one '-' ("-tq"), "-d folder" may also stand before the
// archive, "--" ends the switches, and an archive name without its ".zip" is found with it.
// After the archive only -x, -i and -d are switches; any other argument is a name.
// -P, -q, -l (the same as -v) and --help belong to the program; the other switches go to the
// library, which decides what they mean.
struct unzip_command_line
{
    unzip_mode mode = unzip_mode::extract;
    bool show_help = false;
    bool quiet = false;
    bool junk_paths = false; // -j: the names shown are the names written
    std::string archive;     // as found on disk (see existing_archive_name)
    std::string archive_given;
    std::string destination; // empty: the current folder
    // args[0] is the password (empty: none), then switches, the archive and what follows it.
    std::vector<std::string> entry_args;
    // Set when the command line cannot be used; the text says why.
    std::string error;
};

unzip_command_line parse_unzip_command_line(int argc, const char* const* argv);

} // namespace tarn::cli
