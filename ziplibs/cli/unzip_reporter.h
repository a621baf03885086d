#pragma once

#include "list_table.h"
#include "run_outcome.h"
#include "tarn.h"
#include "unzip_command_line.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarn::cli {

class prompts;

// Receives the messages of one tarnunzip call and prints them as Info-ZIP unzip would: the
// listing table, "testing: name  OK" lines, "inflating: name" lines, skipped entries with their
// reason, the archive comment. Questions go to the prompts. Ctrl-C stops the call.
class unzip_reporter
{
public:
    unzip_reporter(unzip_mode mode, std::string archive_name, bool quiet, prompts& questions,
                   FILE* out);

    // The tarn_callback; `user` is the reporter.
    static int32_t callback(int32_t message, void* data, void* user);

    // Prints what comes after the last entry (list totals, the test verdict) for the call's result.
    void finish(uint32_t result);

    // -j: entries are shown under the name they are written as, without their folders.
    void show_junked_names() { m_junk_paths = true; }
    const skip_tally& skips() const { return m_skips; }

private:
    int32_t handle(int32_t message, void* data);
    void start_listing();
    void on_entry_start(const tarn_stats& entry);
    void on_progress();
    void on_entry_done();
    void on_replace(tarn_replace& question);
    void on_skipping(const tarn_skipping& skip);
    void print_entry_line(const char* verb, const char* outcome);
    void on_comment(const tarn_comment_delivered& comment);
    void print_archive_line();
    void print_test_summary(uint32_t result);

    unzip_mode m_mode;
    std::string m_archive_name;
    bool m_quiet;
    prompts& m_questions;
    FILE* m_out;
    list_table m_table;
    bool m_archive_line_printed = false;
    bool m_listing_started = false;
    // The entry being tested or extracted. Its line waits for the outcome: the replace question
    // comes after the entry's start, and a file the user keeps is not "inflating".
    struct current_entry
    {
        bool active = false;
        bool folder = false;
        bool kept = false;
        bool line_printed = false;
        std::string name;  // as stored, to match skip messages
        std::string shown; // as printed: the new name when the user renamed it
    } m_current;
    uint64_t m_tested = 0;
    uint64_t m_failed = 0;
    bool m_junk_paths = false;
    skip_tally m_skips;
};

} // namespace tarn::cli
