// The relative path an entry is extracted to, or nothing when its name must be refused.
//
// With dos_rules, '\' is read as '/' and a name starting with a drive letter ("C:") is refused;
// without them (names made on Unix) both are ordinary characters. Empty and "." parts are
// dropped; control characters become '_'. A name that is absolute (leading '/'), holds a ".."
// part or leaves nothing is refused: such an entry is skipped, never written somewhere else. With
// junk_paths only the last part is kept (after the same checks).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct extract_path
{
    std::vector<std::string> folders; // parts above the final one
    std::string leaf;                 // the file or folder itself
};

std::optional<extract_path> clean_extract_path(std::string_view name, bool junk_paths,
                                               bool dos_rules = true);

} // namespace tarn
