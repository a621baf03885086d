#pragma once

#include "run_outcome.h"
#include "tarn.h"
#include "zip_command_line.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarn::cli {

// Receives the messages of one tarnzip call and prints them as Info-ZIP zip would:
// "  adding: name (deflated 62%)", "updating: …", "deleting: …", "  fixing: …", skipped files
// with their reason; on a terminal, a large entry shows its percentage while it is compressed.
// Asked for the archive comment, it reads it from standard input. Ctrl-C stops the call.
class zip_reporter
{
public:
    zip_reporter(zip_mode mode, bool quiet, FILE* out);

    static int32_t callback(int32_t message, void* data, void* user);

    const skip_tally& skips() const { return skips_; }

private:
    int32_t handle(int32_t message, void* data);
    void on_start(const char* verb, const tarn_stats& entry);
    void on_progress(const tarn_stats& entry);
    void on_done(const tarn_stats& entry);
    void on_comment_wanted(tarn_comment_wanted& wanted);
    void end_progress_line();

    zip_mode mode_;
    bool quiet_;
    FILE* out_;
    bool show_progress_;
    std::string verb_;
    bool progress_shown_ = false;
    skip_tally skips_;
};

} // namespace tarn::cli
