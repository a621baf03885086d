// Name patterns as the old desktop matched them: '*' matches any run of characters and '?' any
// one character, both including '/'; letters are compared without case; "*.*" matches every
// name, with or without a dot. A pattern without wildcards matches only a name equal to it,
// letter case included: names that differ only in case are different entries. Names and patterns
// are UTF-8; '?' stands for one character, not one byte.
#pragma once

#include <string_view>

namespace tarn {

bool has_wildcards(std::string_view pattern);
bool pattern_match(std::string_view pattern, std::string_view name);

} // namespace tarn
