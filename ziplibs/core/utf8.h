// UTF-8 helpers: validation, code-point decoding and encoding, and the simple case folding the
// name patterns use (ASCII, Latin-1, Greek and Cyrillic capitals; enough for stored names,
// which the old desktop compared without case).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::utf8 {

bool valid(std::string_view text);

// Decodes text into code points; an invalid byte becomes U+FFFD and decoding goes on.
std::vector<char32_t> decode(std::string_view text);

void append(std::string& out, char32_t cp);

char32_t fold_case(char32_t cp);

// The longest prefix of text of at most max_bytes that does not split a character.
std::string_view truncate(std::string_view text, std::size_t max_bytes);

} // namespace tarn::utf8
