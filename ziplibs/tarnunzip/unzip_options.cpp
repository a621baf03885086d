/*
 * Turns the tarnunzip argument list into unzip_options. The arguments are parsed against a fixed
 * switch set, and contradictory choices are refused with no_access. The switches that remain then
 * set the operation, the overwrite mode and the flags.
 */
#include "unzip_options.h"

#include "arguments.h"
#include "result_codes.h"

namespace tarn {

namespace {

const switch_spec& unzip_switches()
{
    static const switch_spec spec{{"-v", "-t", "-z", "-f", "-u", "-j", "-o", "-n", "-!"}, {}, true};
    return spec;
}

} // namespace

std::optional<unzip_options> read_unzip_options(std::int32_t count, const char* const* args,
                                                std::uint32_t& result)
{
    parsed_arguments parsed = parse_arguments(count, args, unzip_switches());
    if (parsed.error != argument_error::none) {
        result = result::no_access;
        return std::nullopt;
    }
    arguments& a = parsed.args;
    // At most one of -v, -t and -z may choose the operation, and -o excludes -n; with none of the
    // three, the operation stays extract.
    int operations = a.has("-v") + a.has("-t") + a.has("-z");
    if (operations > 1 || (a.has("-o") && a.has("-n"))) {
        result = result::no_access;
        return std::nullopt;
    }
    unzip_options o;
    if (a.has("-v")) o.operation = unzip_operation::list;
    if (a.has("-t")) o.operation = unzip_operation::test;
    if (a.has("-z")) o.operation = unzip_operation::comment;
    o.password = std::move(a.password);
    o.archive = std::move(a.archive);
    o.destination = a.destination.value_or(std::string());
    o.freshen = a.has("-f");
    o.update = a.has("-u");
    o.junk_paths = a.has("-j");
    o.multidisk = a.has("-!");
    if (a.has("-o")) o.overwrite = overwrite_mode::always;
    if (a.has("-n")) o.overwrite = overwrite_mode::never;
    // names is copied before the move below hands the vector to the filter.
    o.names = a.names;
    o.filter = name_filter(std::move(a.names), std::move(a.includes), std::move(a.excludes));
    result = result::ok;
    return o;
}

} // namespace tarn
