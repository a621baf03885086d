// Which stored names an operation selects: a name is selected when it matches one of the names
// (or there are none), one of the include patterns (or there are none) and none of the exclude
// patterns. Matching follows pattern.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

class name_filter
{
public:
    name_filter(std::vector<std::string> names, std::vector<std::string> includes,
                std::vector<std::string> excludes);

    bool selects(std::string_view name) const;
    bool selects_everything() const
    {
        return m_names.empty() && m_includes.empty() && m_excludes.empty();
    }

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_includes;
    std::vector<std::string> m_excludes;
};

} // namespace tarn
