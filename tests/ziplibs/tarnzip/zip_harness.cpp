/*
 * Runs the tarnzip entry point in-process and records each message it sends back. run builds a
 * C-style argv from the given strings and passes the static callback with this as its user
 * pointer; callback casts that pointer back and hands off to handle. handle decodes the message
 * data by its code into a zip_message, appends it to messages, and returns 1 when stop_when says
 * to stop. names and skips filter the recorded messages once the call has returned.
 */
#include "zip_harness.h"

#include <cstring>

namespace tarn_test {

std::uint32_t zip_call::run(const std::vector<std::string>& args)
{
    // argv borrows the c_str pointers of args, so the strings must stay unchanged until tarnzip
    // returns.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return tarnzip(TARN_INTERFACE_VERSION, static_cast<std::int32_t>(argv.size()), argv.data(),
                   &zip_call::callback, this);
}

std::int32_t zip_call::callback(std::int32_t code, void* data, void* user)
{
    return static_cast<zip_call*>(user)->handle(code, data);
}

std::int32_t zip_call::handle(std::int32_t code, void* data)
{
    zip_message m;
    m.code = code;
    // Records the thread each callback arrived on.
    m.thread = std::this_thread::get_id();
    switch (code) {
    case TARN_MSG_ADDING:
    case TARN_MSG_UPDATING:
    case TARN_MSG_STATUS:
    case TARN_MSG_DONE: {
        auto* s = static_cast<tarn_stats*>(data);
        m.name = s->name;
        m.size = s->size;
        m.compressed = s->compressed_size;
        m.ratio = s->ratio;
        m.progress = s->progress;
        break;
    }
    case TARN_MSG_COUNT:
    case TARN_MSG_NEW_DISK:
        // For TARN_MSG_NEW_DISK the count is the number of the volume asked for. The spanning
        // tests expect 2 for the first question, then 3, and so on.
        m.count = *static_cast<std::int32_t*>(data);
        break;
    case TARN_MSG_DELETING:
    case TARN_MSG_FIXING:
        m.name = static_cast<const char*>(data);
        break;
    case TARN_MSG_SKIPPING: {
        auto* s = static_cast<tarn_skipping*>(data);
        m.name = s->name;
        m.reason = s->reason;
        break;
    }
    case TARN_MSG_COMMENT_WANTED:
        // When no comment is set, the request is left unanswered. The length is cast to 16 bits.
        if (comment) {
            auto* w = static_cast<tarn_comment_wanted*>(data);
            std::memcpy(w->buffer, comment->data(), comment->size());
            w->length = static_cast<std::uint16_t>(comment->size());
            w->given = 1;
        }
        break;
    default:
        break;
    }
    // Every message is recorded before stop_when is asked, including codes the switch does not
    // decode. A return of 1 asks the library to stop, which the tests see as result 190.
    messages.push_back(m);
    return (stop_when && stop_when(m)) ? 1 : 0;
}

std::vector<std::string> zip_call::names(std::int32_t code) const
{
    std::vector<std::string> out;
    for (const zip_message& m : messages)
        if (m.code == code) out.push_back(m.name);
    return out;
}

std::vector<std::pair<std::string, int>> zip_call::skips() const
{
    std::vector<std::pair<std::string, int>> out;
    for (const zip_message& m : messages)
        if (m.code == TARN_MSG_SKIPPING) out.emplace_back(m.name, m.reason);
    return out;
}

} // namespace tarn_test
