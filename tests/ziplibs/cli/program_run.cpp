/*
 * Runs a program as a child process with its standard input, output and error on three pipes,
 * optionally in another working folder, and returns what it printed and how it exited. run_program
 * creates the pipes, lets posix_spawn wire the child's ends onto descriptors 0, 1 and 2, then
 * closes those ends in the parent so that end-of-file arrives once the child exits. pump then
 * feeds the input and drains both outputs through one poll loop until all three pipes are closed,
 * and only after that does waitpid collect the exit status. If the spawn fails, all pipes are
 * closed and the result carries only a "cannot start" message with exit_status left at -1.
 */
#include "program_run.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct pipe_pair
{
    int read_end = -1;
    int write_end = -1;
    pipe_pair()
    {
        int fds[2];
        // O_CLOEXEC keeps the parent's pipe ends out of the child; the copies dup2 places on 0, 1
        // and 2 do not carry the flag, so only those stay open across exec.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        read_end = fds[0];
        write_end = fds[1];
    }
};

// Closes at most once and marks the descriptor -1, which pump uses as its "finished" test and
// which poll ignores.
void close_fd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

// Pumps input into the child and both outputs out of it until all three are closed, so neither
// side can block on a full pipe.
void pump(int& to_child, int& from_out, int& from_err, const std::string& input,
          program_result& result)
{
    size_t written = 0;
    // With nothing to send, the child sees end-of-file at once instead of waiting on an open pipe.
    if (input.empty()) close_fd(to_child);
    while (to_child >= 0 || from_out >= 0 || from_err >= 0) {
        // A closed stream sits here as -1; poll skips negative descriptors and reports no events
        // for them, so the fixed three-slot array works however many streams are still open.
        pollfd fds[3] = {{to_child, POLLOUT, 0}, {from_out, POLLIN, 0}, {from_err, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        // POLLERR or POLLHUP means the child closed its input; with SIGPIPE ignored the write then
        // returns -1 and the pipe is closed instead of retried.
        if (to_child >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(to_child, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n < 0 || written == input.size()) close_fd(to_child);
        }
        char buffer[65536];
        int* sources[2] = {&from_out, &from_err};
        std::string* sinks[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive with no data left; the read then returns 0 and the stream is
            // closed, so the loop ends once both outputs reach end-of-file.
            if (*sources[i] < 0 || !(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(*sources[i], buffer, sizeof buffer);
            if (n > 0)
                sinks[i]->append(buffer, static_cast<size_t>(n));
            else
                close_fd(*sources[i]);
        }
    }
}

} // namespace

program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input, const std::string& folder)
{
    // A program that quits before reading all its input must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    pipe_pair in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read_end, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write_end, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write_end, STDERR_FILENO);
    // The chdir happens in the child before exec; it is skipped when folder is empty.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn does not search PATH, so program must be a path to the executable; environ hands
    // the test's own environment to the child.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close_fd(in.read_end);
    close_fd(out.write_end);
    close_fd(err.write_end);
    program_result result;
    if (spawned != 0) {
        close_fd(in.write_end);
        close_fd(out.read_end);
        close_fd(err.read_end);
        result.err = "cannot start " + program;
        return result;
    }
    pump(in.write_end, out.read_end, err.read_end, input, result);
    int status = 0;
    // Retries only on EINTR; any other failure leaves status at 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal leaves exit_status at -1.
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    return result;
}
