#include "decode_ahead.h"

#include "entry_decoder.h"
#include "libzip_open.h"
#include "memory_bound.h"

#include <new>

namespace tarn {

bool worth_decoding_ahead(const cd_entry& e, const std::string& password)
{
    return precheck(e) == decode_status::ok && fits_in_memory(e) &&
           (!e.encrypted() || !password.empty());
}

decode_ahead::decode_ahead(std::string path, const cd_archive& archive,
                           std::vector<std::size_t> indexes, std::string password)
    : m_path(std::move(path)), m_archive(archive), m_password(std::move(password))
{
    m_slots.resize(indexes.size());
    for (std::size_t k = 0; k < indexes.size(); ++k)
        m_slots[k].index = indexes[k];
    if (!m_slots.empty()) m_thread = std::thread([this] { work(); });
}

decode_ahead::~decode_ahead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool decode_ahead::reserve(std::size_t job, std::uint64_t need)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        return m_stopping || m_slots[job].dropped || m_charged == 0 ||
               m_charged + need <= pipeline_memory_bound;
    });
    if (m_stopping || m_slots[job].dropped) return false;
    m_charged += need;
    m_slots[job].state = slot_state::running;
    return true;
}

void decode_ahead::finish(std::size_t job, ahead_result result)
{
    {
        std::lock_guard lock(m_mutex);
        slot& s = m_slots[job];
        if (s.dropped) {
            m_charged -= result.charged;
            result.data.release();
        }
        s.result = std::move(result);
        s.state = slot_state::done;
    }
    m_changed.notify_all();
}

void decode_ahead::work()
{
    zip_handle za;
    entry_decoder decoder;
    try {
        za = open_for_reading(m_path, m_archive);
    } catch (const std::bad_alloc&) {
    }
    for (std::size_t job = 0; job < m_slots.size(); ++job) {
        const cd_entry& e = m_archive.entries[m_slots[job].index];
        ahead_result r;
        bool encrypted = e.encrypted();
        if (!za || (encrypted && m_password.empty())) {
            finish(job, std::move(r)); // not_done: left to the calling thread
            continue;
        }
        if (!reserve(job, e.size)) {
            std::lock_guard lock(m_mutex);
            if (m_stopping) return;
            continue;
        }
        r.charged = e.size;
        try {
            r.status = decoder.decode_whole(za.get(), m_slots[job].index, e,
                                            encrypted ? m_password.c_str() : nullptr, r.data);
        } catch (const std::bad_alloc&) {
            r.status = decode_status::not_done;
        }
        if (r.status != decode_status::ok) {
            r.data.release();
            release(r.charged);
            r.charged = 0;
        }
        r.password_tried = encrypted && r.status == decode_status::wrong_password;
        if (r.password_tried) r.status = decode_status::not_done;
        finish(job, std::move(r));
    }
}

ahead_result decode_ahead::take(std::size_t job)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_slots[job].state == slot_state::done || m_stopping; });
    slot& s = m_slots[job];
    if (s.state != slot_state::done) return {};
    s.state = slot_state::taken;
    return std::move(s.result);
}

void decode_ahead::release(std::uint64_t bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_charged -= bytes;
    }
    m_changed.notify_all();
}

void decode_ahead::drop(std::size_t job)
{
    {
        std::lock_guard lock(m_mutex);
        slot& s = m_slots[job];
        s.dropped = true;
        if (s.state == slot_state::done) {
            m_charged -= s.result.charged;
            s.result = {};
            s.state = slot_state::taken;
        }
    }
    m_changed.notify_all();
}

} // namespace tarn
