/*
 * Tracks which names and masks given on the call match at least one stored name, so that the rest
 * can be reported as not found.
 */
#include "unmatched_names.h"

#include "pattern.h"

#include <tarn.h>

namespace tarn {

unmatched_names::unmatched_names(const std::vector<std::string>& names)
    : m_names(names), m_matched(names.size(), false), m_left(names.size())
{
}

void unmatched_names::note(std::string_view stored_name)
{
    if (m_left == 0) return;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // A name that matches several stored names counts down m_left only once.
        if (m_matched[i] || !pattern_match(m_names[i], stored_name)) continue;
        m_matched[i] = true;
        --m_left;
    }
}

bool unmatched_names::report(emitter& emit) const
{
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (!m_matched[i] && !emit.skipping(m_names[i], TARN_SKIP_NOT_FOUND)) return false;
    return true;
}

} // namespace tarn
