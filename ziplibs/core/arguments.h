// The argument language of both library entries.
//
// args[0] is always the password (empty: none). Then come switches: every argument beginning
// with '-' that stands before the archive name; a switch listed in switch_spec::valued takes the
// next argument as its value. The first argument that is not a switch is the archive. Every later
// argument is a name or mask, except exactly "-i" and "-x", which switch the following arguments
// to include / exclude patterns up to the next of them, and (when switch_spec says so) "-d",
// whose next argument is the destination folder. Nothing here touches the file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct switch_spec
{
    std::vector<std::string_view> flags;  // switches standing alone, e.g. "-v"
    std::vector<std::string_view> valued; // switches taking the next argument, e.g. "-b"
    bool destination_after_archive = false;
};

struct arguments
{
    std::string password;
    std::vector<std::string> switches; // in the order given, values not included
    std::vector<std::pair<std::string, std::string>> values;
    std::string archive;
    std::vector<std::string> names;
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    std::optional<std::string> destination;

    bool has(std::string_view sw) const;
    // The value of a valued switch (the last one when given twice), or nullptr.
    const std::string* value(std::string_view sw) const;
};

enum class argument_error { none, no_arguments, unknown_switch, missing_value, missing_archive };

struct parsed_arguments
{
    argument_error error = argument_error::none;
    std::string offending; // the argument that caused the error
    arguments args;
};

parsed_arguments parse_arguments(std::int32_t count, const char* const* argv,
                                 const switch_spec& spec);

} // namespace tarn
