/*
 * Walks argv once: the first plain argument is the archive, later ones are names or -i/-x patterns
 * kept in entry_lists, and a switch group is split by split_switch_group wherever it stands. -P,
 * -q and -h are taken by the program; every other switch is passed on in order with its value, and
 * the last mode switch seen sets mode. After the walk, adding with a password gets -e, and
 * library_arguments builds entry_args from the password, switches, archive and lists.
 */
#include "zip_command_line.h"

#include "command_line_tail.h"
#include "switch_group.h"

#include <string_view>

namespace tarn::cli {

namespace {

const switch_letters& zip_letters()
{
    // The first string holds letters that stand alone, the second those that take a value, and -FF
    // is accepted as a switch of its own.
    static const switch_letters letters{"fue0123456789mSDrjg$!&dFozqh", "bntPs", {"-FF"}};
    return letters;
}

void note_mode(zip_command_line& line, const single_switch& s)
{
    // Matches the whole switch text, so a later mode switch replaces an earlier one and any switch
    // not listed leaves the mode alone.
    if (s.text == "-d")
        line.mode = zip_mode::remove;
    else if (s.text == "-F" || s.text == "-FF")
        line.mode = zip_mode::fix;
    else if (s.text == "-o")
        line.mode = zip_mode::date;
    else if (s.text == "-z")
        line.mode = zip_mode::comment;
}

} // namespace

zip_command_line parse_zip_command_line(int argc, const char* const* argv)
{
    zip_command_line line;
    std::string password;
    std::vector<std::string> switches;
    entry_lists lists;
    bool switches_ended = false, archive_seen = false;
    std::string archive;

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
        // After -- every argument, even one starting with '-', is the archive or a name.
        if (switches_ended || !is_switch(arg)) {
            if (!archive_seen) {
                archive = std::string(arg);
                archive_seen = true;
            } else {
                lists.take(std::string(arg));
            }
            continue;
        }
        // -i and -x only choose the list for the arguments after them, so they are refused before
        // the archive.
        if (arg == "-i" || arg == "-x") {
            if (!archive_seen) {
                line.error = std::string(arg) + " goes after the archive name";
                return line;
            }
            lists.adding = arg == "-x" ? entry_lists::list::excludes : entry_lists::list::includes;
            continue;
        }
        // Any other switch ends an -i or -x list: in tarnzip a.zip -x *.o -r src, src goes back to
        // the names.
        lists.adding = entry_lists::list::names;
        const switch_group group = split_switch_group(arg, zip_letters());
        if (!group.unknown.empty()) {
            line.error = "unknown switch " + group.unknown;
            return line;
        }
        for (std::size_t k = 0; k < group.switches.size(); ++k) {
            const single_switch& s = group.switches[k];
            if (s.letter == 'h') {
                line.show_help = true;
                return line;
            }
            if (s.letter == 'q') {
                line.quiet = true;
                continue;
            }
            std::string value;
            if (s.letter == 'b' || s.letter == 'n' || s.letter == 't' || s.letter == 's' ||
                s.letter == 'P') {
                // Only the last switch in a group can take the next argument; an earlier one uses
                // the value carried in the group, or an empty one.
                const bool follows = group.value_follows && k + 1 == group.switches.size();
                // A value switch at the very end of argv fails here rather than taking an empty
                // value.
                if (follows && i + 1 >= argc) {
                    line.error = s.text + " needs a value";
                    return line;
                }
                value = follows ? argv[++i] : s.value.value_or(std::string());
            }
            // The password is kept out of switches; has_password is set even when its value is
            // empty.
            if (s.letter == 'P') {
                password = value;
                line.has_password = true;
                continue;
            }
            line.encrypt = line.encrypt || s.letter == 'e';
            note_mode(line, s);
            switches.push_back(s.text);
            // Each value goes right after its switch, e.g. -n followed by its value, in the order
            // they were given.
            if (s.letter == 'b' || s.letter == 'n' || s.letter == 't' || s.letter == 's')
                switches.push_back(value);
        }
    }
    // As with zip, a password given when adding means the files are to be encrypted with it.
    if (line.mode == zip_mode::add && !password.empty() && !line.encrypt) {
        switches.emplace_back("-e");
        line.encrypt = true;
    }
    if (!archive_seen) {
        // No arguments at all shows help; switches without an archive are an error.
        if (argc <= 1)
            line.show_help = true;
        else
            line.error = "no archive given";
        return line;
    }
    line.archive = new_archive_name(archive);
    // entry_args carries the archive in the form new_archive_name returned, the same string stored
    // in line.archive.
    line.entry_args = library_arguments(password, switches, line.archive, lists);
    return line;
}

} // namespace tarn::cli
