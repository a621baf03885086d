// tarnzip: add to, delete from, repair, date or comment a zip archive through libtarnzip.
#include "access_problem.h"
#include "display_name.h"
#include "exit_status.h"
#include "interrupt_flag.h"
#include "new_password.h"
#include "result_text.h"
#include "tarn.h"
#include "terminal.h"
#include "zip_command_line.h"
#include "zip_reporter.h"
#include "zip_usage.h"

#include <cstdio>
#include <vector>

using namespace tarn::cli;

int main(int argc, char** argv)
{
    zip_command_line line = parse_zip_command_line(argc, argv);
    if (line.show_help) {
        print_zip_usage(stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "tarnzip: %s (try tarnzip --help)\n", line.error.c_str());
        return exit_status(usage_error_code);
    }

    // problem holds the first reason to stop: a folder given as the archive, or else a failed
    // password question.
    std::string problem = archive_is_folder(line.archive);
    if (problem.empty() && line.encrypt && !line.has_password) {
        terminal term;
        // ask_new_password writes the typed password straight into entry_args[0], before the
        // pointers below are taken.
        ask_new_password(term, line.entry_args[0], problem);
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "tarnzip: %s\n", problem.c_str());
        return exit_status(usage_error_code);
    }

    // The handler is installed after the password question, so Ctrl-C while typing the password
    // ends the program.
    install_interrupt_handler();
    zip_reporter reporter(line.mode, line.quiet, stdout);
    std::vector<const char*> args;
    args.reserve(line.entry_args.size());
    for (const auto& arg : line.entry_args)
        args.push_back(arg.c_str());
    const uint32_t result = tarnzip(TARN_INTERFACE_VERSION, static_cast<int32_t>(args.size()),
                                    args.data(), &zip_reporter::callback, &reporter) &
                            0xFFFF;
    // Output is flushed before any error line goes to standard error, so the two stay in order.
    std::fflush(stdout);
    const int status = run_exit_status(result, reporter.skips());
    // Unlike tarnunzip, the raw result decides the status here; there is no test-mode adjustment.
    if (result != 0 && status != exit_status(result)) return status; // cautions said it all
    if (result != 0) {
        // problem is empty here, since a nonempty one returned earlier; for 400 and 280 the
        // archive is checked for writing.
        if (result == 400 || result == 280) problem = archive_access_problem(line.archive, true);
        std::fprintf(stderr, "tarnzip: %s: %s\n", display_name(line.archive).c_str(),
                     problem.empty() ? result_text(result) : problem.c_str());
    }
    return status;
}
