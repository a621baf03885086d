/*
 * Prints zip-style lines from library messages through a static callback that forwards to handle.
 * on_start stores the verb for the entry, on_progress may keep rewriting one carriage-return line
 * with a percentage, and on_done or a skip first ends that line, then prints its own. Skips are
 * tallied in skips_, and a request for the archive comment is answered from standard input. Every
 * message ends with an interrupt check that can stop the call.
 */
#include "zip_reporter.h"

#include "display_name.h"
#include "interrupt_flag.h"
#include "skip_reason.h"

#include <cstring>
#include <iostream>
#include <iterator>
#include <unistd.h>

namespace tarn::cli {

zip_reporter::zip_reporter(zip_mode mode, bool quiet, FILE* out)
    : mode_(mode), quiet_(quiet), out_(out), show_progress_(!quiet && isatty(fileno(out)))
{
}

int32_t zip_reporter::callback(int32_t message, void* data, void* user)
{
    return static_cast<zip_reporter*>(user)->handle(message, data);
}

int32_t zip_reporter::handle(int32_t message, void* data)
{
    switch (message) {
    case TARN_MSG_ADDING:
        on_start("  adding", *static_cast<const tarn_stats*>(data));
        break;
    case TARN_MSG_UPDATING:
        on_start("updating", *static_cast<const tarn_stats*>(data));
        break;
    case TARN_MSG_STATUS:
        on_progress(*static_cast<const tarn_stats*>(data));
        break;
    case TARN_MSG_DONE:
        on_done(*static_cast<const tarn_stats*>(data));
        break;
    case TARN_MSG_DELETING:
        if (!quiet_)
            std::fprintf(out_, "deleting: %s\n",
                         display_name(static_cast<const char*>(data)).c_str());
        break;
    case TARN_MSG_FIXING:
        if (!quiet_)
            std::fprintf(out_, "  fixing: %s\n",
                         display_name(static_cast<const char*>(data)).c_str());
        break;
    case TARN_MSG_SKIPPING: {
        const auto& skip = *static_cast<const tarn_skipping*>(data);
        // Returns to the start of a progress line first, so the skip line is written over it.
        end_progress_line();
        // In delete, reason 0 is a name or mask that matched no entry.
        const bool unmatched = mode_ == zip_mode::remove && skip.reason == TARN_SKIP_NOT_FOUND;
        skips_.count(skip.reason, unmatched);
        if (unmatched) {
            std::fprintf(out_, "caution: filename not matched:  %s\n",
                         display_name(skip.name ? skip.name : "").c_str());
            break;
        }
        std::fprintf(out_, "  skipping: %s  (%s)\n",
                     display_name(skip.name ? skip.name : "").c_str(),
                     skip_reason_text(skip.reason));
        break;
    }
    case TARN_MSG_COMMENT_WANTED:
        on_comment_wanted(*static_cast<tarn_comment_wanted*>(data));
        break;
    default:
        break;
    }
    return interrupt_requested() ? 1 : 0;
}

void zip_reporter::on_start(const char* verb, const tarn_stats& entry)
{
    // The verb is kept for on_progress and on_done, which print it before the name; the entry
    // itself is not used.
    verb_ = verb;
    progress_shown_ = false;
    (void)entry;
}

void zip_reporter::on_progress(const tarn_stats& entry)
{
    // Only entries that take a while get a running percentage, and only on a terminal.
    if (!show_progress_ || entry.progress >= 100 || entry.size < (8u << 20)) return;
    // The leading carriage return rewrites the same line each time, and the flush shows it at once
    // although no line end is written.
    std::fprintf(out_, "\r%s: %s  %3u%%", verb_.c_str(),
                 display_name(entry.name ? entry.name : "").c_str(),
                 static_cast<unsigned>(entry.progress));
    std::fflush(out_);
    progress_shown_ = true;
}

void zip_reporter::end_progress_line()
{
    if (!progress_shown_) return;
    // Only the cursor goes back to the start of the line; the next line written covers the
    // percentage.
    std::fputc('\r', out_);
    progress_shown_ = false;
}

void zip_reporter::on_done(const tarn_stats& entry)
{
    end_progress_line();
    if (quiet_) return;
    // A spare_byte of zero is reported as stored, any other value as deflated, followed by the
    // ratio.
    const bool stored = entry.spare_byte == 0;
    std::fprintf(out_, "%s: %s (%s %u%%)\n", verb_.c_str(),
                 display_name(entry.name ? entry.name : "").c_str(), stored ? "stored" : "deflated",
                 static_cast<unsigned>(entry.ratio));
}

void zip_reporter::on_comment_wanted(tarn_comment_wanted& wanted)
{
    // On a terminal the comment ends with a line holding only "."; from a pipe, at its end.
    const bool terminal = isatty(STDIN_FILENO);
    // The prompt goes to standard error so it stays apart from the output stream.
    if (terminal) std::fputs("enter new zip file comment (end with .):\n", stderr);
    std::string comment, line;
    while (std::getline(std::cin, line)) {
        if (terminal && line == ".") break;
        comment += line;
        comment += '\n';
    }
    // Either way the last line end is dropped, so a one-line comment carries no trailing newline.
    if (!comment.empty() && !terminal) comment.pop_back();
    if (terminal && !comment.empty()) comment.pop_back();
    // The copy is cut to one byte less than TARN_COMMENT_BUFFER, and the length is capped again at
    // 0xFFFF to fit its 16-bit field.
    const size_t n = std::min(comment.size(), static_cast<size_t>(TARN_COMMENT_BUFFER - 1));
    std::memcpy(wanted.buffer, comment.data(), n);
    wanted.length = static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF));
    // given is set even for an empty comment, so the library knows an answer was supplied.
    wanted.given = 1;
}

} // namespace tarn::cli
