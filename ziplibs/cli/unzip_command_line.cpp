/*
 * Walks argv once, sorting each argument into the archive name, the names and patterns after it,
 * or a group of switch letters split by split_switch_group. Switches the program owns set fields
 * of the result directly; the rest are collected in order and, with the password and the
 * entry_lists, handed to library_arguments to build entry_args. Any problem, like a request for
 * help, stops the walk at once with entry_args left empty. The -o/-n conflict and a missing
 * archive are judged only after every argument has been read.
 */
#include "unzip_command_line.h"

#include "command_line_tail.h"
#include "switch_group.h"

#include <string_view>

namespace tarn::cli {

namespace {

// Letters in the first string stand alone, those in the second take a value, either carried in the
// same group or from the next argument; the table is built once, on first use.
const switch_letters& unzip_letters()
{
    static const switch_letters letters{"vltzfujonq!h", "Pd", {}};
    return letters;
}

// Records the operation a switch selects; a second, different one is an error.
bool select_mode(unzip_command_line& line, unzip_mode mode, bool& selected)
{
    // Repeating the same operation, as in -t -t, is accepted, and -v followed by -l passes because
    // both select list; only a different operation fails.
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
    entry_lists lists;
    bool mode_selected = false, overwrite = false, never = false, switches_ended = false;
    bool archive_seen = false;

    // A value the switch takes: from its group, or the next argument.
    auto take_value = [&](const single_switch& s, bool follows, int& i) -> const char* {
        // A value that does not follow is whatever the group carried, or null; one that follows
        // consumes the next argument, advancing the loop's i so it is not read again, and is null
        // when argv has run out, which the caller turns into an error.
        if (!follows) return s.value ? s.value->c_str() : nullptr;
        return i + 1 < argc ? argv[++i] : nullptr;
    };

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!switches_ended && arg == "--") {
            switches_ended = true;
            continue;
        }
        if (!switches_ended && arg == "--help") {
            line.show_help = true;
            return line;
        }
        // Before the archive any switch-looking argument is a switch; after it only -x, -i and -d
        // are, so in tarnunzip a.zip -q the -q is taken as an entry name.
        const bool switch_here = !switches_ended && is_switch(arg) &&
                                 (!archive_seen || arg == "-x" || arg == "-i" || arg == "-d");
        if (!switch_here) {
            if (!archive_seen) {
                line.archive_given = std::string(arg);
                archive_seen = true;
            } else {
                lists.take(std::string(arg));
            }
            continue;
        }
        // After the archive, -x and -i only choose which list the following arguments go into;
        // they carry no letters of their own.
        if (archive_seen && (arg == "-x" || arg == "-i")) {
            lists.adding = arg == "-x" ? entry_lists::list::excludes : entry_lists::list::includes;
            continue;
        }
        const switch_group group = split_switch_group(arg, unzip_letters());
        if (!group.unknown.empty()) {
            line.error = "unknown switch " + group.unknown;
            return line;
        }
        for (std::size_t k = 0; k < group.switches.size(); ++k) {
            const single_switch& s = group.switches[k];
            // Only the group's last switch can take the next argument as its value: in -qd
            // followed by out, d is last and takes out.
            const bool follows = group.value_follows && k + 1 == group.switches.size();
            bool valid = true;
            switch (s.letter) {
            case 'h':
                line.show_help = true;
                return line;
            case 'P':
            case 'd': {
                const char* value = take_value(s, follows, i);
                if (!value) {
                    line.error = s.letter == 'P' ? "-P needs a password" : "-d needs a folder";
                    return line;
                }
                (s.letter == 'P' ? password : lists.destination) = value;
                break;
            }
            case 'q':
                line.quiet = true;
                break;
            case 'v':
            case 'l':
                valid = select_mode(line, unzip_mode::list, mode_selected);
                // -l and -v both reach the library as -v.
                switches.emplace_back("-v");
                break;
            case 't':
                valid = select_mode(line, unzip_mode::test, mode_selected);
                switches.push_back(s.text);
                break;
            case 'z':
                valid = select_mode(line, unzip_mode::comment, mode_selected);
                switches.push_back(s.text);
                break;
            default:
                // -o, -n and -j are noted here but still passed on to the library like every other
                // switch that reaches this branch.
                overwrite = overwrite || s.letter == 'o';
                never = never || s.letter == 'n';
                line.junk_paths = line.junk_paths || s.letter == 'j';
                switches.push_back(s.text);
                break;
            }
            if (!valid) return line;
        }
    }
    // Checked once all switches are read, so the order of -o and -n does not matter.
    if (overwrite && never) {
        line.error = "-o (overwrite) and -n (never overwrite) contradict each other";
        return line;
    }
    if (!archive_seen) {
        // A bare tarnunzip with no arguments shows help; arguments without an archive, such as
        // only switches, are an error.
        if (argc <= 1)
            line.show_help = true;
        else
            line.error = "no archive given";
        return line;
    }
    line.archive = existing_archive_name(line.archive_given);
    line.destination = lists.destination;
    // The password stays apart from the switches so library_arguments can put it first, where
    // entry_args keeps it.
    line.entry_args = library_arguments(password, switches, line.archive, lists);
    return line;
}

} // namespace tarn::cli
