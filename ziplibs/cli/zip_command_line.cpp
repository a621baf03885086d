#include "zip_command_line.h"

#include <string_view>

namespace tarn::cli {

namespace {

bool is_switch(std::string_view arg)
{
    return arg.size() > 1 && arg.front() == '-';
}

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
    if (i >= argc) {
        if (argc <= 1)
            line.show_help = true;
        else
            line.error = "no archive given";
        return line;
    }
    line.archive = argv[i];
    line.entry_args.push_back(password);
    line.entry_args.insert(line.entry_args.end(), switches.begin(), switches.end());
    for (; i < argc; ++i)
        line.entry_args.emplace_back(argv[i]);
    return line;
}

} // namespace tarn::cli
