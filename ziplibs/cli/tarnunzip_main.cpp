// tarnunzip: extract, list or test a zip archive from the terminal through libtarnunzip.
#include "access_problem.h"
#include "display_name.h"
#include "exit_status.h"
#include "interrupt_flag.h"
#include "prompts.h"
#include "result_text.h"
#include "tarn.h"
#include "terminal.h"
#include "timezone_cache.h"
#include "unzip_command_line.h"
#include "unzip_reporter.h"
#include "unzip_usage.h"

#include <cstdio>
#include <vector>

using namespace tarn::cli;

int main(int argc, char** argv)
{
    // Help is checked before errors, so --help prints the usage and exits 0.
    const unzip_command_line line = parse_unzip_command_line(argc, argv);
    if (line.show_help) {
        print_unzip_usage(stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "tarnunzip: %s (try tarnunzip --help)\n", line.error.c_str());
        // Command-line errors exit 40, the status for the library's code 400.
        return exit_status(usage_error_code);
    }

    if (const std::string folder = archive_is_folder(line.archive); !folder.empty()) {
        std::fprintf(stderr, "tarnunzip: %s\n", folder.c_str());
        return exit_status(usage_error_code);
    }

    // The handler is installed only after the checks above, so Ctrl-C before this point ends the
    // program directly.
    install_interrupt_handler();
    keep_timezone_loaded();
    terminal term;
    prompts questions(term, line.archive);
    unzip_reporter reporter(line.mode, line.archive, line.quiet, questions, stdout);
    if (line.junk_paths) reporter.show_junked_names();

    // The pointers borrow from line.entry_args, which stays unchanged through the call.
    std::vector<const char*> args;
    args.reserve(line.entry_args.size());
    for (const auto& arg : line.entry_args)
        args.push_back(arg.c_str());
    const uint32_t result = tarnunzip(TARN_INTERFACE_VERSION, static_cast<int32_t>(args.size()),
                                      args.data(), &unzip_reporter::callback, &reporter) &
                            0xFFFF;
    const uint32_t reported =
        reported_result(result, reporter.skips(), line.mode == unzip_mode::test);
    reporter.finish(reported);
    const int status = run_exit_status(reported, reporter.skips());
    // Example: a result of 40 caused only by unmatched names gives status 11, not 4, and ends here
    // without a failure line.
    if (reported != 0 && status != exit_status(reported)) return status; // cautions said it all
    // For 100, when the archive name is unchanged from what was typed, the message names the .zip
    // and .ZIP forms too.
    if (reported == 100 && line.archive == line.archive_given) {
        const std::string shown = display_name(line.archive);
        std::fprintf(stderr, "tarnunzip: cannot find or open %s, %s.zip or %s.ZIP\n", shown.c_str(),
                     shown.c_str(), shown.c_str());
    } else if (reported != 0) {
        std::string problem;
        // For 400 the archive is checked for reading first, and the destination only when
        // extracting; a cause found replaces the generic text.
        if (reported == 400) problem = archive_access_problem(line.archive, false);
        if (reported == 400 && problem.empty() && line.mode == unzip_mode::extract)
            problem = destination_access_problem(line.destination);
        std::fprintf(stderr, "tarnunzip: %s: %s\n", display_name(line.archive).c_str(),
                     problem.empty() ? result_text(reported) : problem.c_str());
    }
    return status;
}
