// The relative path an entry is extracted to, or nothing when its name must be refused.
//
// '\' is read as '/'; empty and "." parts are dropped; control characters become '_'. A name
// that is absolute (leading '/'), starts with a drive letter ("C:"), holds a ".." part or
// leaves nothing is refused: such an entry is skipped, never written somewhere else. With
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

std::optional<extract_path> clean_extract_path(std::string_view name, bool junk_paths);

} // namespace tarn
