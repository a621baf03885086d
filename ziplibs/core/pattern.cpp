#include "pattern.h"

#include "utf8.h"

#include <vector>

namespace tarn {

namespace {

std::vector<char32_t> folded(std::string_view text)
{
    std::vector<char32_t> cps = utf8::decode(text);
    for (char32_t& c : cps)
        c = utf8::fold_case(c);
    return cps;
}

// Classic linear wildcard walk: on a mismatch go back to the last '*' and let it swallow one
// more character. Never recursive, so hostile patterns cannot exhaust the stack.
bool wildcard_walk(const std::vector<char32_t>& p, const std::vector<char32_t>& n)
{
    std::size_t pi = 0, ni = 0;
    std::size_t star = std::string_view::npos, star_ni = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && p[pi] == n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            star_ni = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++star_ni;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool has_wildcards(std::string_view pattern)
{
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool pattern_match(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*") return true;
    if (!has_wildcards(pattern)) return pattern == name;
    return wildcard_walk(folded(pattern), folded(name));
}

} // namespace tarn
