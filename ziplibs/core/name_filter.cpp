/*
 * Implements name selection as three checks in a row, each using pattern_match, so names and
 * patterns follow pattern.h's wildcard and letter-case rules.
 */
#include "name_filter.h"

#include "pattern.h"

#include <algorithm>

namespace tarn {

namespace {

bool any_match(const std::vector<std::string>& patterns, std::string_view name)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [name](const std::string& p) { return pattern_match(p, name); });
}

} // namespace

name_filter::name_filter(std::vector<std::string> names, std::vector<std::string> includes,
                         std::vector<std::string> excludes)
    : m_names(std::move(names)), m_includes(std::move(includes)), m_excludes(std::move(excludes))
{
}

bool name_filter::selects(std::string_view name) const
{
    if (!m_names.empty() && !any_match(m_names, name)) return false;
    if (!m_includes.empty() && !any_match(m_includes, name)) return false;
    // Exclusion wins: a name listed in m_names is still rejected when an exclude pattern matches
    // it.
    return !any_match(m_excludes, name);
}

} // namespace tarn
