/*
 * Bridges tarnunzip's C callback to an unzip_call recorder. run builds an argv from the strings
 * and passes the recorder itself as the user pointer; callback casts it back and hands off to
 * handle. handle turns each message's payload into a message value, writes scripted answers into
 * the replace and password records, appends the message and answers 1 only when stop_when says so.
 * of, names and skips then filter the recorded list after the run. Payload strings are copied into
 * std::string, so messages stay readable after tarnunzip returns.
 */
#include "unzip_harness.h"

#include <algorithm>
#include <cstring>

namespace tarn_test {

namespace {

// A null name or comment becomes an empty string; the comment length is read only when the pointer
// is set. spare_flag is kept as the encrypted byte.
message from_stats(std::int32_t code, const tarn_stats* s)
{
    message m;
    m.code = code;
    m.name = s->name ? s->name : "";
    m.size = s->size;
    m.compressed = s->compressed_size;
    m.processed = s->processed;
    m.attributes = s->attributes;
    m.dos = s->dos_datetime;
    m.mtime = s->mtime;
    m.ratio = s->ratio;
    m.progress = s->progress;
    m.encrypted = s->spare_flag;
    m.text.assign(s->comment ? s->comment : "", s->comment ? s->comment_length : 0);
    return m;
}

// Truncates to capacity - 1 bytes and always writes a terminator, so capacity must be at least 1.
// Example: capacity 81 and a 100-character text copy 80 bytes and put '\0' at index 80.
void copy_into(char* buffer, std::size_t capacity, const std::string& text)
{
    std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace

// The pointers in argv stay valid only while args lives, which covers the whole synchronous call;
// the count is passed, and no trailing null pointer is added.
std::uint32_t unzip_call::run(const std::vector<std::string>& args)
{
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return tarnunzip(TARN_INTERFACE_VERSION, static_cast<std::int32_t>(argv.size()), argv.data(),
                     &unzip_call::callback, this);
}

std::int32_t unzip_call::callback(std::int32_t code, void* data, void* user)
{
    return static_cast<unzip_call*>(user)->handle(code, data);
}

// m.code is set first so that codes falling to default are still recorded with their code; the
// stats cases replace m whole through from_stats.
std::int32_t unzip_call::handle(std::int32_t code, void* data)
{
    message m;
    m.code = code;
    switch (code) {
    case TARN_MSG_TESTING:
    case TARN_MSG_EXTRACTING:
    case TARN_MSG_LISTING:
    case TARN_MSG_DONE:
    case TARN_MSG_STATUS:
        m = from_stats(code, static_cast<tarn_stats*>(data));
        break;
    case TARN_MSG_COUNT:
    case TARN_MSG_NEW_DISK:
        m.count = *static_cast<std::int32_t*>(data);
        break;
    case TARN_MSG_SKIPPING: {
        auto* s = static_cast<tarn_skipping*>(data);
        m.name = s->name;
        m.reason = s->reason;
        break;
    }
    case TARN_MSG_COMMENT: {
        auto* c = static_cast<tarn_comment_delivered*>(data);
        m.text.assign(c->text, c->length);
        break;
    }
    case TARN_MSG_REPLACE: {
        auto* r = static_cast<tarn_replace*>(data);
        m.name = r->name;
        // With no handler the decision and new_name fields are left as tarnunzip filled them.
        if (on_replace) {
            std::string new_name;
            r->decision = on_replace(m.name, new_name);
            copy_into(r->new_name, TARN_NAME_BUFFER, new_name);
        }
        break;
    }
    case TARN_MSG_PASSWORD: {
        auto* p = static_cast<tarn_password*>(data);
        m.name = p->name;
        // With no handler, status and password stay as tarnunzip set them, yet the question is
        // still recorded, which the unanswered row in password_test counts.
        if (on_password) {
            std::string password;
            p->status = on_password(m.name, password);
            copy_into(p->password, TARN_PASSWORD_BUFFER, password);
        }
        break;
    }
    default:
        break;
    }
    // The message is stored before stop_when is asked, so the one that stops the run is in
    // messages too.
    messages.push_back(m);
    return (stop_when && stop_when(m)) ? 1 : 0;
}

std::vector<message> unzip_call::of(std::int32_t code) const
{
    std::vector<message> out;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(out),
                 [code](const message& m) { return m.code == code; });
    return out;
}

std::vector<std::string> unzip_call::names(std::int32_t code) const
{
    std::vector<std::string> out;
    for (const message& m : of(code))
        out.push_back(m.name);
    return out;
}

std::vector<std::pair<std::string, int>> unzip_call::skips() const
{
    std::vector<std::pair<std::string, int>> out;
    for (const message& m : of(TARN_MSG_SKIPPING))
        out.emplace_back(m.name, m.reason);
    return out;
}

// The fresh recorder has no handlers, so every question is answered 0 with its answer fields
// untouched.
std::uint32_t unzip(const std::vector<std::string>& args)
{
    unzip_call call;
    return call.run(args);
}

} // namespace tarn_test
