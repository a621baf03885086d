// Sends the messages of tarn.h to the caller's callback, on the calling thread only.
//
// Every send returns false when the callback answered 1 (stop); from then on stopped() is true
// and the operation must end with result 190 leaving nothing half done. A null callback hears
// nothing and never stops; questions it would be asked keep their defaults (keep the file,
// skip the entry). Texts handed out point into the emitter or the caller's strings and stay
// valid only for the duration of one callback, as the interface promises.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tarn.h>

namespace tarn {

struct cd_entry;

// The stats record of an entry: name, sizes, attributes, dates, comment.
struct entry_stats
{
    tarn_stats record{};
    std::string comment; // owns the characters record.comment points at

    void set_progress(std::uint64_t processed);
};

entry_stats make_entry_stats(const cd_entry& e);

struct replace_answer
{
    bool replace = false;
    std::string new_name; // non-empty: extract under this name instead
};

enum class password_action { skip, skip_all, try_password };

struct password_answer
{
    password_action action = password_action::skip;
    std::string password;
};

class emitter
{
public:
    emitter(tarn_callback cb, void* user) : m_cb(cb), m_user(user) {}

    bool stopped() const { return m_stopped; }
    // Whether a callback hears the messages (questions to nobody keep their defaults).
    bool listens() const { return m_cb != nullptr; }

    bool count(std::int32_t n);
    bool stats(std::int32_t message, const entry_stats& stats);
    bool skipping(const std::string& name, std::uint8_t reason);
    bool name(std::int32_t message, const std::string& name);
    bool comment(std::string_view text);
    bool replace(const std::string& name, std::uint8_t decision, replace_answer& answer);
    bool password(const std::string& name, password_answer& answer);
    // Message 140: the caller's comment, or nothing when it gave none (given stays 0).
    bool comment_wanted(std::string& text, bool& given);
    // Message 110: the volume with that number is wanted (0: the last one).
    bool new_disk(std::int32_t disk);

private:
    bool send(std::int32_t message, void* data);

    tarn_callback m_cb;
    void* m_user;
    bool m_stopped = false;
};

} // namespace tarn
