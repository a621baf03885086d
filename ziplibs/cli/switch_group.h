#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::cli {

// The single-letter switches of one program, as people group them behind one '-' ("-tq",
// "-r9"). A letter in `valued` takes the rest of its group as its value ("-Psecret") or, when
// it ends the group, the next argument ("-P secret").
struct switch_letters
{
    std::string_view flags;
    std::string_view valued;
    std::vector<std::string_view> whole; // read only as they stand, never split (e.g. "-FF")
};

struct single_switch
{
    char letter = 0;                  // 0 for a whole switch
    std::string text;                 // "-t", or the whole switch
    std::optional<std::string> value; // for valued letters, when given inside the group
};

struct switch_group
{
    std::vector<single_switch> switches;
    bool value_follows = false; // the last switch takes the next argument as its value
    std::string unknown;        // the first switch not known, as "-K"
};

switch_group split_switch_group(std::string_view arg, const switch_letters& letters);

} // namespace tarn::cli
