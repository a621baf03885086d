#pragma once

#include <string>

namespace tarn::cli {

class terminal;

// Asks twice, without echo, for the password -e encrypts with, as zip does. False with `error`
// set when standard input is no terminal, or the two answers differ or are empty.
bool ask_new_password(terminal& term, std::string& password, std::string& error);

} // namespace tarn::cli
