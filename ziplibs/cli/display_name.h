#pragma once

#include <string>
#include <string_view>

namespace tarn::cli {

// An entry name as it may be shown on a terminal: control characters, which a hostile archive
// could use to move the cursor or rewrite earlier lines, appear in caret notation (^[ for ESC).
std::string display_name(std::string_view stored_name);

// Free text from an archive (its comment) as it may be shown on a terminal: line ends become
// '\n' (Info-ZIP zip stores CR LF), tabs stay, other control characters are shown as above.
std::string display_text(std::string_view text);

} // namespace tarn::cli
