// The names and masks of a call that match no stored name. Each is reported with skip reason 0
// after the entries, and the call then gives 40 (unless a graver code applies).
#pragma once

#include "emitter.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

class unmatched_names
{
public:
    explicit unmatched_names(const std::vector<std::string>& names);

    // Marks the names that match this stored name. Names already matched are not tried again,
    // so once every name has matched, the call costs nothing.
    void note(std::string_view stored_name);

    bool any() const { return m_left > 0; }
    // Sends 1060 with reason 0 for each name still unmatched; false when the callback stopped.
    bool report(emitter& emit) const;

private:
    const std::vector<std::string>& m_names;
    std::vector<bool> m_matched;
    std::size_t m_left;
};

} // namespace tarn
