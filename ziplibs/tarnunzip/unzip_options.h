// What a tarnunzip call asks for, read from its arguments.
#pragma once

#include "name_filter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

enum class unzip_operation { extract, list, test, comment };
enum class overwrite_mode { ask, always, never };

struct unzip_options
{
    unzip_operation operation = unzip_operation::extract;
    std::string password;
    std::string archive;
    std::string destination; // empty: the current folder
    bool freshen = false;    // -f: only files that exist and are older
    bool update = false;     // -u: those and files that do not exist
    bool junk_paths = false; // -j
    bool multidisk = false;  // -!
    overwrite_mode overwrite = overwrite_mode::ask;
    name_filter filter{{}, {}, {}};
    std::vector<std::string> names; // the names and masks given (also inside filter)
};

// nullopt with `result` set (400) for arguments the library does not accept.
std::optional<unzip_options> read_unzip_options(std::int32_t count, const char* const* args,
                                                std::uint32_t& result);

} // namespace tarn
