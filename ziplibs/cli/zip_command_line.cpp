#include "zip_command_line.h"

#include "command_line_tail.h"

#include <algorithm>
#include <string_view>

namespace tarn::cli {

namespace {

bool takes_value(std::string_view arg)
{
    return arg == "-b" || arg == "-n" || arg == "-t";
}

void note_mode(zip_command_line& line, std::string_view arg)
{
    if (arg == "-d")
        line.mode = zip_mode::remove;
    else if (arg == "-F" || arg == "-FF")
        line.mode = zip_mode::fix;
    else if (arg == "-o")
        line.mode = zip_mode::date;
    else if (arg == "-z")
        line.mode = zip_mode::comment;
}

} // namespace

zip_command_line parse_zip_command_line(int argc, const char* const* argv)
{
    zip_command_line line;
    std::string password;
    std::vector<std::string> switches;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!is_switch(arg)) break;
        if (arg == "--help" || arg == "-h") {
            line.show_help = true;
            return line;
        }
        if (arg == "-P" || takes_value(arg)) {
            if (i + 1 >= argc) {
                line.error = std::string(arg) + " needs a value";
                return line;
            }
            if (arg == "-P") {
                password = argv[++i];
            } else {
                switches.emplace_back(arg);
                switches.emplace_back(argv[++i]);
            }
            continue;
        }
        if (arg == "-q") {
            line.quiet = true;
            continue;
        }
        note_mode(line, arg);
        switches.emplace_back(arg);
    }
    // As with zip, a password given when adding means the files are to be encrypted with it.
    if (line.mode == zip_mode::add && !password.empty() &&
        std::find(switches.begin(), switches.end(), "-e") == switches.end())
        switches.emplace_back("-e");
    finish_command_line(line, argc, argv, i, password, switches);
    return line;
}

} // namespace tarn::cli
