/*
 * Turns library messages into unzip-style output through one static callback that forwards to
 * handle on the reporter passed as user. List messages feed the list_table, opened once with the
 * archive line and header; test and extract messages keep one entry's state in m_current, whose
 * line is held back until progress, a skip or the entry's end decides what it says. Replace and
 * password questions go to prompts, and finish prints the totals or test verdict after the call.
 * The archive line appears at most once, before the first entry or skip.
 */
#include "unzip_reporter.h"

#include "display_name.h"
#include "interrupt_flag.h"
#include "prompts.h"
#include "skip_reason.h"

#include <string_view>
#include <utility>

namespace tarn::cli {

namespace {

// A null name becomes an empty string, so later comparisons and substr calls need no null check.
std::string name_of(const char* name)
{
    return name ? std::string(name) : std::string();
}

bool is_folder(const tarn_stats& entry)
{
    const std::string name = name_of(entry.name);
    // Either the directory attribute or a trailing slash marks a folder, so "docs/" counts even
    // without the attribute.
    return (entry.attributes & TARN_ATTR_DIRECTORY) || (!name.empty() && name.back() == '/');
}

} // namespace

unzip_reporter::unzip_reporter(unzip_mode mode, std::string archive_name, bool quiet,
                               prompts& questions, FILE* out)
    : m_mode(mode), m_archive_name(std::move(archive_name)), m_quiet(quiet), m_questions(questions),
      m_out(out), m_table(out)
{
}

int32_t unzip_reporter::callback(int32_t message, void* data, void* user)
{
    return static_cast<unzip_reporter*>(user)->handle(message, data);
}

int32_t unzip_reporter::handle(int32_t message, void* data)
{
    switch (message) {
    case TARN_MSG_COUNT:
        // In list mode the header goes out as soon as the count arrives, even if no listing row
        // follows.
        if (m_mode == unzip_mode::list) start_listing();
        break;
    case TARN_MSG_LISTING:
        start_listing();
        if (!m_quiet) m_table.print_row(*static_cast<const tarn_stats*>(data));
        break;
    case TARN_MSG_TESTING:
    case TARN_MSG_EXTRACTING:
        on_entry_start(*static_cast<const tarn_stats*>(data));
        break;
    case TARN_MSG_STATUS:
        on_progress();
        break;
    case TARN_MSG_DONE:
        on_entry_done();
        break;
    case TARN_MSG_SKIPPING:
        on_skipping(*static_cast<const tarn_skipping*>(data));
        break;
    case TARN_MSG_COMMENT:
        on_comment(*static_cast<const tarn_comment_delivered*>(data));
        break;
    case TARN_MSG_REPLACE:
        on_replace(*static_cast<tarn_replace*>(data));
        break;
    case TARN_MSG_PASSWORD:
        m_questions.answer_password(*static_cast<tarn_password*>(data));
        break;
    case TARN_MSG_NEW_DISK:
        // A volume that is not put in place stops the call at once, without waiting for the
        // interrupt check.
        if (!m_questions.volume_in_place(*static_cast<const int32_t*>(data))) return 1;
        break;
    default:
        break;
    }
    // Returning 1 when Ctrl-C was pressed is how an interrupt stops the call after any message.
    return interrupt_requested() ? 1 : 0;
}

void unzip_reporter::print_archive_line()
{
    if (m_archive_line_printed || m_quiet) return;
    m_archive_line_printed = true;
    std::fprintf(m_out, "Archive:  %s\n", display_name(m_archive_name).c_str());
}

void unzip_reporter::start_listing()
{
    // The flag is set even when quiet, so finish still knows the listing began.
    if (m_listing_started) return;
    m_listing_started = true;
    if (m_quiet) return;
    print_archive_line();
    m_table.print_header();
}

void unzip_reporter::on_entry_start(const tarn_stats& entry)
{
    print_archive_line();
    // Every test start is counted, so the summary can tell whether any entry was reached.
    if (m_mode == unzip_mode::test) ++m_tested;
    m_current = current_entry{};
    m_current.active = true;
    m_current.folder = is_folder(entry);
    m_current.name = name_of(entry.name);
    m_current.shown = m_current.name;
    // With -j an extracted file drops its folders: rfind finds the last slash, so docs/a/b.txt is
    // shown as b.txt, and a name with no slash stays whole because npos plus one is zero; folders
    // keep their path.
    if (m_junk_paths && m_mode == unzip_mode::extract && !m_current.folder)
        m_current.shown = m_current.shown.substr(m_current.shown.rfind('/') + 1);
}

void unzip_reporter::print_entry_line(const char* verb, const char* outcome)
{
    // Set before printing so on_progress and on_entry_done do not print the same entry a second
    // time.
    m_current.line_printed = true;
    // With an outcome the name is padded to 22 columns so the outcomes line up.
    if (outcome)
        std::fprintf(m_out, "%s: %-22s   %s\n", verb, display_name(m_current.shown).c_str(),
                     outcome);
    else
        std::fprintf(m_out, "%s: %s\n", verb, display_name(m_current.shown).c_str());
}

void unzip_reporter::on_progress()
{
    // A large file shows its line while it is being written, not only once it is done.
    if (m_mode != unzip_mode::extract || !m_current.active || m_current.line_printed || m_quiet)
        return;
    print_entry_line(m_current.folder ? "   creating" : "  inflating", nullptr);
}

void unzip_reporter::on_entry_done()
{
    if (!m_current.active) return;
    // A kept file, an entry already printed, or a quiet run prints nothing here; a test that
    // reached its end without a skip is reported OK.
    if (!m_current.line_printed && !m_current.kept && !m_quiet) {
        if (m_mode == unzip_mode::test)
            print_entry_line("    testing", "OK");
        else
            print_entry_line(m_current.folder ? "   creating" : "  inflating", nullptr);
    }
    m_current.active = false;
}

void unzip_reporter::on_replace(tarn_replace& question)
{
    // With -j the question names the file as it is written, not the entry's stored path.
    const char* stored = question.name;
    // Only a question about the current entry, matched by its stored name, is shown under the
    // junked name.
    const bool junked = m_junk_paths && m_current.active && name_of(stored) == m_current.name;
    if (junked) question.name = m_current.shown.c_str();
    m_questions.answer_replace(question);
    // The library's own name pointer is put back before returning, so it never keeps a pointer
    // into m_current.
    question.name = stored;
    if (!m_current.active) return;
    // A non-empty new name becomes the shown name and clears kept; without one, decision 0 marks
    // the file as kept, which suppresses its inflating line.
    if (question.new_name && question.new_name[0] != '\0') {
        m_current.shown = question.new_name;
        m_current.kept = false;
    } else {
        m_current.kept = question.decision == 0;
    }
}

void unzip_reporter::on_skipping(const tarn_skipping& skip)
{
    print_archive_line();
    const std::string name = name_of(skip.name);
    // A skip is about the current entry only while it is active and its stored name matches.
    const bool about_current = m_current.active && name == m_current.name;
    // Reason 0 outside an entry: a name or mask given that matched no entry.
    m_skips.count(skip.reason, !about_current);
    // An unmatched name is only a caution and is counted as neither a test failure nor a skipping
    // line.
    if (skip.reason == TARN_SKIP_NOT_FOUND && !about_current) {
        std::fprintf(m_out, "caution: filename not matched:  %s\n", display_name(name).c_str());
        return;
    }
    // A rejected password is reported to prompts before the entry's line is printed.
    if (skip.reason == TARN_SKIP_PASSWORD) m_questions.password_rejected();
    if (m_mode == unzip_mode::test) ++m_failed;
    // In test mode a skipped entry with no line yet gets its testing line with the reason where OK
    // would stand.
    if (about_current && m_mode == unzip_mode::test && !m_current.line_printed) {
        print_entry_line("    testing", skip_reason_text(skip.reason));
        return;
    }
    // Marking the line printed stops on_entry_done from adding an inflating line after the
    // skipping one.
    if (about_current) m_current.line_printed = true;
    std::fprintf(m_out, "   skipping: %-22s   %s\n",
                 display_name(about_current ? m_current.shown : name).c_str(),
                 skip_reason_text(skip.reason));
}

void unzip_reporter::on_comment(const tarn_comment_delivered& comment)
{
    // An absent or empty comment prints nothing, not even a blank line.
    if (!comment.text || comment.length == 0) return;
    const std::string shown = display_text(std::string_view(comment.text, comment.length));
    std::fputs(shown.c_str(), m_out);
    // A line end is added only when the comment lacks one, so the next output starts on its own
    // line.
    if (!shown.empty() && shown.back() != '\n') std::fputc('\n', m_out);
}

void unzip_reporter::finish(uint32_t result)
{
    switch (m_mode) {
    case unzip_mode::list:
        // Totals are printed when the listing began or the call succeeded; a failure before any
        // listing prints none.
        if (m_listing_started || result == 0) {
            start_listing();
            if (!m_quiet) m_table.print_totals();
        }
        break;
    case unzip_mode::test:
        print_test_summary(result);
        break;
    case unzip_mode::extract:
    case unzip_mode::comment:
        break;
    }
    // Flushed so all output is written before the program goes on to report its status.
    std::fflush(m_out);
}

void unzip_reporter::print_test_summary(uint32_t result)
{
    // An interrupted entry has no verdict; a call that failed before any entry has no summary.
    const bool reached_entries = m_tested > 0 || m_failed > 0;
    // With no entry tested or failed, only results 0 and 210 go on, and both then print the No
    // entries tested line.
    if (!reached_entries && result != 0 && result != 210) return;
    const std::string archive = display_name(m_archive_name);
    // A failure count comes first; tests done with a nonzero result and no failures, such as an
    // interrupted run, print no verdict.
    if (m_failed > 0) {
        std::fprintf(m_out, "%llu %s failed in compressed data of %s.\n",
                     static_cast<unsigned long long>(m_failed), m_failed == 1 ? "entry" : "entries",
                     archive.c_str());
    } else if (m_tested == 0) {
        std::fprintf(m_out, "No entries tested in %s.\n", archive.c_str());
    } else if (result == 0) {
        std::fprintf(m_out, "No errors detected in compressed data of %s.\n", archive.c_str());
    }
}

} // namespace tarn::cli
