#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn::cli {

// The questions a command-line program asks its user. Prompts go to standard error, so they stay
// visible when the listing is redirected; answers are read from standard input a line at a time.
// Once standard input has ended (or a read was interrupted) every later question gets no answer
// at once, so a script that feeds too few answers never hangs.
class terminal
{
public:
    // Shows the prompt and returns the line typed, without its line end; nothing when input ended.
    std::optional<std::string> ask(std::string_view prompt);
    // The same, but what is typed is not echoed when standard input is a terminal.
    std::optional<std::string> ask_secret(std::string_view prompt);
    // Prints a line to the user beside the prompts (an invalid answer, for example).
    void tell(std::string_view line);

private:
    std::optional<std::string> read_line();
    void show(std::string_view prompt);

    bool m_input_ended = false;
};

} // namespace tarn::cli
