/*
 * Asks twice for a new encryption password, and refuses before asking anything when standard input
 * is not a terminal.
 */
#include "new_password.h"

#include "terminal.h"

#include <unistd.h>

namespace tarn::cli {

bool ask_new_password(terminal& term, std::string& password, std::string& error)
{
    if (!::isatty(STDIN_FILENO)) {
        error = "-e needs a password: give it with -P, or run on a terminal to be asked";
        return false;
    }
    const auto first = term.ask_secret("Enter password: ");
    const auto second = first ? term.ask_secret("Verify password: ") : std::nullopt;
    if (!first || !second || first->empty()) {
        error = "-e needs a password, and none was given";
        return false;
    }
    if (*first != *second) {
        error = "the two passwords differ";
        return false;
    }
    // password is set only on success; every failure leaves it as it was.
    password = *first;
    return true;
}

} // namespace tarn::cli
