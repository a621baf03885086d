#include "terminal.h"

#include <cstdio>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace tarn::cli {

namespace {

// Turns echo off for as long as it lives, and back on even when the read was interrupted.
class echo_off
{
public:
    echo_off()
    {
        m_active = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (!m_active) return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~echo_off()
    {
        if (m_active) tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    echo_off(const echo_off&) = delete;
    echo_off& operator=(const echo_off&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

} // namespace

std::optional<std::string> terminal::ask(std::string_view prompt)
{
    show(prompt);
    return read_line();
}

std::optional<std::string> terminal::ask_secret(std::string_view prompt)
{
    show(prompt);
    echo_off guard;
    return read_line();
}

void terminal::tell(std::string_view line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void terminal::show(std::string_view prompt)
{
    // Lines already written to a redirected standard output must come before the question.
    std::fflush(stdout);
    std::fwrite(prompt.data(), 1, prompt.size(), stderr);
    std::fflush(stderr);
}

std::optional<std::string> terminal::read_line()
{
    if (m_input_ended) {
        std::fputc('\n', stderr);
        return std::nullopt;
    }
    char* buffer = nullptr;
    size_t capacity = 0;
    const ssize_t length = getline(&buffer, &capacity, stdin);
    if (length < 0) {
        std::free(buffer);
        m_input_ended = true;
        std::fputc('\n', stderr);
        return std::nullopt;
    }
    std::string line(buffer, static_cast<size_t>(length));
    std::free(buffer);
    // A terminal echoes the Enter key; answers from a pipe would leave the prompt line open.
    if (!isatty(STDIN_FILENO)) std::fputc('\n', stderr);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace tarn::cli
