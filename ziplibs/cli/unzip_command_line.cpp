#include "unzip_command_line.h"

#include "command_line_tail.h"

#include <string_view>

namespace tarn::cli {

namespace {

// Records the operation a switch selects; a second, different one is an error.
bool select_mode(unzip_command_line& line, unzip_mode mode, bool& selected)
{
    if (selected && line.mode != mode) {
        line.error = "choose only one of -v (-l), -t and -z";
        return false;
    }
    line.mode = mode;
    selected = true;
    return true;
}

} // namespace

unzip_command_line parse_unzip_command_line(int argc, const char* const* argv)
{
    unzip_command_line line;
    std::string password;
    std::vector<std::string> switches;
    bool mode_selected = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!is_switch(arg)) break;
        if (arg == "--help" || arg == "-h") {
            line.show_help = true;
            return line;
        }
        if (arg == "-P") {
            if (i + 1 >= argc) {
                line.error = "-P needs a password";
                return line;
            }
            password = argv[++i];
            continue;
        }
        if (arg == "-q") {
            line.quiet = true;
            continue;
        }
        bool valid = true;
        if (arg == "-v" || arg == "-l")
            valid = select_mode(line, unzip_mode::list, mode_selected);
        else if (arg == "-t")
            valid = select_mode(line, unzip_mode::test, mode_selected);
        else if (arg == "-z")
            valid = select_mode(line, unzip_mode::comment, mode_selected);
        if (!valid) return line;
        switches.emplace_back(arg == "-l" ? std::string_view("-v") : arg);
    }
    finish_command_line(line, argc, argv, i, password, switches);
    return line;
}

} // namespace tarn::cli
