/*
 * Splits an argv array into password, switches, archive name and trailing lists in one
 * left-to-right pass, checking each switch against a switch_spec. Any error stops the pass and
 * returns the partly filled result together with the offending argument.
 */
#include "arguments.h"

#include <algorithm>

namespace tarn {

namespace {

bool listed(const std::vector<std::string_view>& list, std::string_view arg)
{
    return std::find(list.begin(), list.end(), arg) != list.end();
}

enum class list_mode { names, includes, excludes };

} // namespace

bool arguments::has(std::string_view sw) const
{
    return std::find(switches.begin(), switches.end(), sw) != switches.end();
}

const std::string* arguments::value(std::string_view sw) const
{
    const std::string* found = nullptr;
    // The loop does not stop at the first match, so a switch given twice yields its last value.
    for (const auto& [name, val] : values)
        if (name == sw) found = &val;
    return found;
}

parsed_arguments parse_arguments(std::int32_t count, const char* const* argv,
                                 const switch_spec& spec)
{
    parsed_arguments out;
    // Without argv[0] there is not even a password, so nothing else is parsed.
    if (count < 1 || argv == nullptr || argv[0] == nullptr) {
        out.error = argument_error::no_arguments;
        return out;
    }
    // Records the error and returns a copy of out, so each error path is a single return.
    auto fail = [&out](argument_error e, std::string_view arg) {
        out.error = e;
        out.offending = arg;
        return out;
    };
    arguments& a = out.args;
    a.password = argv[0];

    std::int32_t i = 1;
    for (; i < count; ++i) {
        // An empty argument, or one without a leading '-', ends the switches and becomes the
        // archive name.
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg.empty() || arg.front() != '-') break;
        if (listed(spec.flags, arg)) {
            a.switches.emplace_back(arg);
        } else if (listed(spec.valued, arg)) {
            if (i + 1 >= count || argv[i + 1] == nullptr)
                return fail(argument_error::missing_value, arg);
            a.switches.emplace_back(arg);
            // The switch goes into both lists, so has() and value() both see it. ++i consumes the
            // value so it is not parsed as a switch. Example: "-b 4 a.zip" gives switches {-b},
            // values {(-b, 4)} and archive a.zip.
            a.values.emplace_back(std::string(arg), std::string(argv[++i]));
        } else {
            return fail(argument_error::unknown_switch, arg);
        }
    }
    // Switches that use up every argument leave no archive name.
    if (i >= count) return fail(argument_error::missing_archive, {});
    a.archive = argv[i++];

    list_mode mode = list_mode::names;
    for (; i < count; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        // Example: "a.zip x -i *.c -x t.c" gives names {x}, includes {*.c} and excludes {t.c}.
        if (arg == "-i") {
            mode = list_mode::includes;
        } else if (arg == "-x") {
            mode = list_mode::excludes;
        } else if (arg == "-d" && spec.destination_after_archive) {
            if (i + 1 >= count || argv[i + 1] == nullptr)
                return fail(argument_error::missing_value, arg);
            a.destination = argv[++i];
        } else if (mode == list_mode::includes) {
            a.includes.emplace_back(arg);
        } else if (mode == list_mode::excludes) {
            a.excludes.emplace_back(arg);
        } else {
            a.names.emplace_back(arg);
        }
    }
    return out;
}

} // namespace tarn
