// What a tarnzip call asks for, read from its arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

enum class zip_operation { add, remove, fix, fix_thorough, date, comment };

struct zip_options
{
    zip_operation operation = zip_operation::add;
    std::string password;
    std::string archive;
    bool freshen = false;                     // -f: replace only entries whose file is newer
    bool update = false;                      // -u: replace newer entries and add new files
    bool encrypt = false;                     // -e
    int level = 6;                            // -0 … -9
    bool move = false;                        // -m
    bool hidden = false;                      // -S
    bool folder_entries = false;              // -D
    bool volume_label = false;                // -$
    bool recurse = false;                     // -r
    bool junk_paths = false;                  // -j
    std::string temp_folder;                  // -b
    bool multidisk = false;                   // -! (or -s): write the archive as a split set
    bool clear_disks = false;                 // -&
    std::uint64_t volume_size = 0;            // -s: fixed volume size; 0: as the disk allows
    std::vector<std::string> stored_suffixes; // -n, lower case, each with its dot
    std::optional<std::int64_t> from_date;    // -t, local midnight
    std::vector<std::string> names;
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
};

// nullopt with `result` set (400) for arguments the library does not accept, among them -! and
// -& with any operation but add, and a volume size below 64 KiB.
std::optional<zip_options> read_zip_options(std::int32_t count, const char* const* args,
                                            std::uint32_t& result);

// "SIZE", "SIZEk", "SIZEm" or "SIZEg" in bytes; nullopt when it is no size.
std::optional<std::uint64_t> parse_volume_size(const std::string& text);

// "mmddyy" (or "mmddyyyy") as local midnight of that day; nullopt when it is no date.
std::optional<std::int64_t> parse_from_date(const std::string& text);

} // namespace tarn
