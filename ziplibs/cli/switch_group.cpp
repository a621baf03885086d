/*
 * Splits one dash-led argument into single-letter switches, stopping at the first valued or
 * unknown letter.
 */
#include "switch_group.h"

#include <algorithm>

namespace tarn::cli {

switch_group split_switch_group(std::string_view arg, const switch_letters& letters)
{
    switch_group group;
    // Whole switches are matched exactly first, so "-FF" is never split into two F letters.
    if (std::find(letters.whole.begin(), letters.whole.end(), arg) != letters.whole.end()) {
        group.switches.push_back({0, std::string(arg), std::nullopt});
        return group;
    }
    for (std::size_t i = 1; i < arg.size(); ++i) {
        const char c = arg[i];
        single_switch s{c, std::string{'-', c}, std::nullopt};
        // With P valued and q a flag, "-Psecret" gives the value "secret" and "-qP" sets
        // value_follows.
        if (letters.valued.find(c) != std::string_view::npos) {
            if (i + 1 < arg.size())
                s.value = std::string(arg.substr(i + 1));
            else
                group.value_follows = true;
            group.switches.push_back(std::move(s));
            return group;
        }
        // Switches read before the unknown letter stay in the group.
        if (letters.flags.find(c) == std::string_view::npos) {
            group.unknown = s.text;
            return group;
        }
        group.switches.push_back(std::move(s));
    }
    return group;
}

} // namespace tarn::cli
