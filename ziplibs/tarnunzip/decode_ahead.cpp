#include "decode_ahead.h"

#include "entry_decoder.h"
#include "libzip_open.h"
#include "memory_bound.h"

#include <algorithm>
#include <new>

namespace tarn {

namespace {

constexpr unsigned max_workers = 4;

std::uint64_t charge_of(const cd_entry& e)
{
    return e.size + e.compressed_size;
}

} // namespace

bool worth_decoding_ahead(const cd_entry& e, const std::string& password)
{
    return precheck(e) == decode_status::ok && fits_in_memory(e) &&
           (!e.encrypted() || !password.empty());
}

decode_ahead::decode_ahead(std::string path, int archive_fd, const cd_archive& archive,
                           std::vector<std::size_t> indexes, std::string password)
    : m_path(std::move(path)), m_fd(archive_fd), m_archive(archive), m_password(std::move(password))
{
    m_slots.resize(indexes.size());
    for (std::size_t k = 0; k < indexes.size(); ++k)
        m_slots[k].index = indexes[k];
    std::size_t workers = std::clamp(std::thread::hardware_concurrency(), 1u, max_workers);
    workers = std::min(workers, m_slots.size());
    for (std::size_t w = 0; w < workers; ++w)
        m_threads.emplace_back([this] { work(); });
}

decode_ahead::~decode_ahead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

bool decode_ahead::claim(std::size_t& job)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (m_next < m_slots.size() && m_slots[m_next].dropped)
            m_slots[m_next++].state = slot_state::taken;
        if (m_stopping || m_next == m_slots.size()) return false;
        std::uint64_t need = charge_of(m_archive.entries[m_slots[m_next].index]);
        if (m_charged == 0 || m_charged + need <= pipeline_memory_bound()) {
            job = m_next++;
            m_charged += need;
            m_slots[job].state = slot_state::running;
            return true;
        }
        m_changed.wait(lock);
    }
}

void decode_ahead::finish(std::size_t job, ahead_result result)
{
    {
        std::lock_guard lock(m_mutex);
        slot& s = m_slots[job];
        if (s.dropped) {
            m_charged -= result.charged;
            result = {};
        }
        s.result = std::move(result);
        s.state = slot_state::done;
    }
    m_changed.notify_all();
}

ahead_result decode_ahead::decode(entry_decoder& decoder, std::size_t job)
{
    const cd_entry& e = m_archive.entries[m_slots[job].index];
    ahead_result r;
    r.charged = charge_of(e);
    bool encrypted = e.encrypted();
    try {
        r.status = decoder.decode_whole(m_slots[job].index, e,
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
    return r;
}

void decode_ahead::work()
{
    lazy_zip za(m_path, m_archive);
    entry_decoder decoder(m_fd, m_archive.file_size, za);
    std::size_t job = 0;
    while (claim(job))
        finish(job, decode(decoder, job));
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
