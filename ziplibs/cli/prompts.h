#pragma once

#include "tarn.h"

#include <string>

namespace tarn::cli {

class terminal;

// Answers the library's questions (replace an existing file, give a password) by asking on the
// terminal, in the manner of Info-ZIP unzip.
class prompts
{
public:
    prompts(terminal& term, std::string archive_name);

    // "replace X? [y]es, [n]o, [A]ll, [N]one, [r]ename:" — A and N answer every later question
    // of this run; rename asks for the new name. No answer (input ended) keeps the file.
    void answer_replace(tarn_replace& question);

    // Offers the password that worked last before asking, as unzip does, so an archive whose
    // entries share one password needs it typed once. A second question for the same entry means
    // the answer was wrong. An empty answer skips the entry; no answer skips every later one.
    void answer_password(tarn_password& question);

    // The library skipped an entry for want of a valid password: the remembered one is wrong.
    void password_rejected();

    // A volume of a split set is missing (number 0: the last one): true once the user says it
    // is in place, false to stop (q, or no answer).
    bool volume_in_place(std::int32_t number);

private:
    enum class standing_answer { none, replace_all, keep_all };

    void ask_new_name(tarn_replace& question);

    terminal& m_term;
    std::string m_archive_name;
    standing_answer m_standing = standing_answer::none;
    std::string m_remembered_password;
    std::string m_last_password_entry;
    bool m_asked_any_password = false;
    bool m_last_answer_automatic = false;
};

} // namespace tarn::cli
