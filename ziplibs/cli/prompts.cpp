/*
 * Answers the library's replace and password questions by asking on the terminal and writing into
 * the question structure passed in. State lasts across calls: a standing A or N answer, the last
 * typed password, and the last entry asked about, which is how a repeated question is recognized
 * as a wrong password.
 */
#include "prompts.h"

#include "display_name.h"
#include "terminal.h"
#include "text_buffer.h"

#include <utility>

namespace tarn::cli {

namespace {

std::string name_of(const char* name)
{
    return name ? std::string(name) : std::string();
}

void give_password(tarn_password& question, const std::string& password)
{
    copy_to_buffer(question.password, TARN_PASSWORD_BUFFER, password);
    question.status = TARN_PWD_TRY;
}

} // namespace

prompts::prompts(terminal& term, std::string archive_name)
    : m_term(term), m_archive_name(std::move(archive_name))
{
}

void prompts::answer_replace(tarn_replace& question)
{
    // After A or N, later questions are settled without asking.
    switch (m_standing) {
    case standing_answer::replace_all:
        question.decision = 1;
        return;
    case standing_answer::keep_all:
        question.decision = 0;
        return;
    case standing_answer::none:
        break;
    }
    const std::string prompt = "replace " + display_name(name_of(question.name)) +
                               "? [y]es, [n]o, [A]ll, [N]one, [r]ename: ";
    for (;;) {
        const auto answer = m_term.ask(prompt);
        if (!answer) {
            question.decision = 0;
            return;
        }
        // Only the first character counts: "yes" means y, an empty line asks again, lowercase a is
        // invalid, and n and N differ.
        const char first = answer->empty() ? '\0' : answer->front();
        switch (first) {
        case 'y':
        case 'Y':
            question.decision = 1;
            return;
        case 'n':
            question.decision = 0;
            return;
        case 'A':
            m_standing = standing_answer::replace_all;
            question.decision = 1;
            return;
        case 'N':
            m_standing = standing_answer::keep_all;
            question.decision = 0;
            return;
        case 'r':
        case 'R':
            ask_new_name(question);
            return;
        default:
            // The response goes through display_name so that typed control characters cannot act
            // on the terminal.
            m_term.tell("error:  invalid response [" + display_name(*answer) + "]");
        }
    }
}

void prompts::ask_new_name(tarn_replace& question)
{
    // Decision 0 is set first, so ended input or an empty name keeps the file.
    question.decision = 0;
    const auto new_name = m_term.ask("new name: ");
    if (!new_name || new_name->empty()) return;
    copy_to_buffer(question.new_name, TARN_NAME_BUFFER, *new_name);
}

void prompts::answer_password(tarn_password& question)
{
    const std::string entry = name_of(question.name);
    // Two questions in a row for the same entry mean the last password failed.
    const bool retry = m_asked_any_password && entry == m_last_password_entry;
    m_asked_any_password = true;
    m_last_password_entry = entry;

    // Example: entries a and b share a password; it is typed for a and handed to b without a
    // prompt.
    if (!retry && !m_remembered_password.empty()) {
        give_password(question, m_remembered_password);
        m_last_answer_automatic = true;
        return;
    }
    // When the failed password was the remembered one, the normal prompt is shown, since the user
    // has typed nothing for this entry yet.
    const bool user_was_wrong = retry && !m_last_answer_automatic;
    m_last_answer_automatic = false;
    const std::string prompt = user_was_wrong ? std::string("password incorrect--reenter: ")
                                              : "[" + display_name(m_archive_name) + "] " +
                                                    display_name(entry) + " password: ";
    const auto answer = m_term.ask_secret(prompt);
    if (!answer) {
        question.status = TARN_PWD_SKIP_ALL;
        return;
    }
    if (answer->empty()) {
        question.status = TARN_PWD_SKIP;
        return;
    }
    m_remembered_password = *answer;
    give_password(question, m_remembered_password);
}

void prompts::password_rejected()
{
    m_remembered_password.clear();
}

bool prompts::volume_in_place(std::int32_t number)
{
    const std::string which = number == 0 ? "the last volume" : "volume " + std::to_string(number);
    const auto answer =
        m_term.ask(which + " of " + display_name(m_archive_name) +
                   " is missing: put it in the archive's folder and press Enter (q stops): ");
    // Enter alone, or any answer not starting with q or Q, counts as in place.
    return answer && (answer->empty() || (answer->front() != 'q' && answer->front() != 'Q'));
}

} // namespace tarn::cli
