/*
 * Decodes chosen entries whole on up to four worker threads, ahead of a caller that takes the
 * results slot by slot. Each worker owns its own libzip handle and decoder. It claims the next
 * slot under the shared mutex, decodes outside the lock and files the result in finish(). The
 * caller blocks in take() for one slot, then returns the memory with give_back(), or skips a slot
 * with drop(). Claims respect two budgets: finished but untaken bytes stay under
 * lookahead_bound(), and charged bytes plus spare buffers stay under pipeline_memory_bound().
 */
#include "decode_ahead.h"

#include "entry_decoder.h"
#include "libzip_open.h"
#include "memory_bound.h"

#include <algorithm>
#include <new>
#include <utility>

namespace tarn {

namespace {

constexpr unsigned max_workers = 4;
// How far (in finished bytes) the workers may run ahead of the caller.
std::uint64_t lookahead_bound()
{
    return std::min<std::uint64_t>(32ull << 20, entry_memory_bound());
}

bool by_capacity(const byte_buffer& a, const byte_buffer& b)
{
    return a.capacity() < b.capacity();
}

} // namespace

// An encrypted entry qualifies only when a non-empty password is given.
bool worth_decoding_ahead(const cd_entry& e, const std::string& password)
{
    return precheck(e) == decode_status::ok && fits_in_memory(e) &&
           (!e.encrypted() || !password.empty());
}

decode_ahead::decode_ahead(std::string path, archive_file file, const cd_archive& archive,
                           std::vector<std::size_t> indexes, std::string password)
    : m_path(std::move(path)), m_file(file), m_archive(archive), m_password(std::move(password))
{
    m_slots.resize(indexes.size());
    for (std::size_t k = 0; k < indexes.size(); ++k)
        m_slots[k].index = indexes[k];
    // Between one and four workers, never more than there are slots; with no indexes no thread
    // starts.
    std::size_t workers = std::clamp(std::thread::hardware_concurrency(), 1u, max_workers);
    workers = std::min(workers, m_slots.size());
    for (std::size_t w = 0; w < workers; ++w)
        m_threads.emplace_back([this] { work(); });
}

// Setting m_stopping under the lock and waking both conditions makes waiting workers return false
// from claim() and a waiting take() return an empty result, so the joins can finish.
decode_ahead::~decode_ahead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work_changed.notify_all();
    m_done.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

// With spares of capacity 10, 50 and 100 and a size of 40, the 50 is taken; when none is large
// enough, an empty buffer comes back.
byte_buffer decode_ahead::take_spare(std::uint64_t size)
{
    // The smallest that holds `size`: a buffer that would have to grow saves nothing.
    auto best = m_spare.end();
    for (auto it = m_spare.begin(); it != m_spare.end(); ++it)
        if (it->capacity() >= size && (best == m_spare.end() || by_capacity(*it, *best))) best = it;
    if (best == m_spare.end()) return {};
    byte_buffer b = std::move(*best);
    m_spare.erase(best);
    m_spare_bytes -= b.capacity();
    return b;
}

void decode_ahead::keep_spare(byte_buffer buffer)
{
    if (buffer.capacity() == 0) return;
    m_spare_bytes += buffer.capacity();
    m_spare.push_back(std::move(buffer));
    // An output and an input buffer per worker is all that can be in use at once.
    if (m_spare.size() > 2 * m_threads.size()) {
        // Over the cap the smallest spare goes, keeping those likeliest to fit later entries.
        auto smallest = std::min_element(m_spare.begin(), m_spare.end(), by_capacity);
        m_spare_bytes -= smallest->capacity();
        m_spare.erase(smallest);
    }
}

void decode_ahead::uncharge(std::uint64_t bytes, byte_buffer buffer)
{
    m_charged -= bytes;
    keep_spare(std::move(buffer));
}

bool decode_ahead::claim(claimed& c)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Slots dropped before being claimed are marked taken and skipped without decoding.
        while (m_next < m_slots.size() && m_slots[m_next].dropped)
            m_slots[m_next++].state = slot_state::taken;
        if (m_stopping || m_next == m_slots.size()) return false;
        // Hysteresis: once untaken bytes exceed the bound, workers wait until they fall to half,
        // so with a 32 MiB bound claiming resumes at 16 MiB.
        if (m_waiting > lookahead_bound() || (m_held_back && m_waiting > lookahead_bound() / 2)) {
            m_held_back = true;
            ++m_waits_for_caller;
            m_work_changed.wait(lock);
            --m_waits_for_caller;
            continue;
        }
        m_held_back = false;
        const cd_entry& e = m_archive.entries[m_slots[m_next].index];
        c.out = take_spare(e.size);
        // A 100-byte entry given a 4096-byte spare is charged 4096.
        c.charged = std::max<std::uint64_t>(e.size, c.out.capacity());
        c.in_charged = 0;
        if (entry_decoder::needs_input_buffer(e)) {
            c.in = take_spare(e.compressed_size);
            c.in_charged = std::max<std::uint64_t>(e.compressed_size, c.in.capacity());
            c.charged += c.in_charged;
        }
        // Spare buffers give way first.
        std::uint64_t bound = pipeline_memory_bound();
        while (!m_spare.empty() && m_charged + m_spare_bytes + c.charged > bound) {
            auto largest = std::max_element(m_spare.begin(), m_spare.end(), by_capacity);
            m_spare_bytes -= largest->capacity();
            m_spare.erase(largest);
        }
        // With nothing charged, the claim proceeds even over the bound, so an entry larger than
        // the budget is still decoded alone instead of waiting forever.
        if (m_charged == 0 || m_charged + m_spare_bytes + c.charged <= bound) {
            c.job = m_next++;
            m_charged += c.charged;
            m_slots[c.job].state = slot_state::running;
            return true;
        }
        keep_spare(std::move(c.out));
        keep_spare(std::move(c.in));
        ++m_waits_for_memory;
        m_work_changed.wait(lock);
        --m_waits_for_memory;
    }
}

void decode_ahead::wake_workers(bool memory_released)
{
    // Workers are woken only when one waits for memory and some was released, or one waits for the
    // caller and untaken bytes are at half the lookahead bound or below.
    if ((memory_released && m_waits_for_memory) ||
        (m_waits_for_caller && m_waiting <= lookahead_bound() / 2))
        m_work_changed.notify_all();
}

void decode_ahead::finish(std::size_t job, ahead_result result, claimed& c)
{
    std::lock_guard lock(m_mutex);
    // Decoding is over, so the input buffer's charge is always released here.
    std::uint64_t in_charged = std::exchange(c.in_charged, 0);
    uncharge(in_charged, std::move(c.in));
    bool released = in_charged != 0;
    slot& s = m_slots[job];
    // Failed or dropped results release their output charge at once; a dropped one is emptied.
    if (s.dropped || result.status != decode_status::ok) {
        released |= result.charged != 0;
        uncharge(result.charged, std::move(result.data));
        result.charged = 0;
        if (s.dropped) result = {};
    }
    m_waiting += result.charged;
    s.result = std::move(result);
    s.state = slot_state::done;
    // m_done is signalled only when the caller waits for this very job.
    if (m_caller_waits_for == job) m_done.notify_one();
    wake_workers(released);
}

ahead_result decode_ahead::decode(entry_decoder& decoder, claimed& c)
{
    std::size_t index = m_slots[c.job].index;
    const cd_entry& e = m_archive.entries[index];
    bool encrypted = e.encrypted();
    ahead_result r;
    r.data = std::move(c.out);
    decoder.input_buffer() = std::move(c.in);
    try {
        r.status = decoder.decode_whole(index, e, encrypted ? m_password.c_str() : nullptr, r.data);
    } catch (const std::bad_alloc&) {
        r.status = decode_status::not_done;
    }
    c.in = std::move(decoder.input_buffer());
    // The result keeps only the output part of the charge.
    r.charged = c.charged - c.in_charged;
    // A wrong password on an encrypted entry is reported as not_done with password_tried set.
    r.password_tried = encrypted && r.status == decode_status::wrong_password;
    if (r.password_tried) r.status = decode_status::not_done;
    return r;
}

void decode_ahead::work()
{
    lazy_zip za(m_path, m_file, m_archive);
    entry_decoder decoder(m_file, m_archive.file_size, za);
    claimed c;
    while (claim(c))
        finish(c.job, decode(decoder, c), c);
}

ahead_result decode_ahead::take(std::size_t job)
{
    std::unique_lock lock(m_mutex);
    m_caller_waits_for = job;
    // If the pipeline stops first, the slot is not done and an empty result is returned.
    m_done.wait(lock, [&] { return m_slots[job].state == slot_state::done || m_stopping; });
    m_caller_waits_for = static_cast<std::size_t>(-1);
    slot& s = m_slots[job];
    if (s.state != slot_state::done) return {};
    s.state = slot_state::taken;
    m_waiting -= s.result.charged;
    ahead_result r = std::move(s.result);
    wake_workers(false); // a worker may be waiting for the caller to catch up
    return r;
}

// Releases the charge of a taken result and keeps its buffer for workers to reuse.
void decode_ahead::give_back(ahead_result&& result)
{
    std::lock_guard lock(m_mutex);
    bool released = result.charged != 0;
    uncharge(result.charged, std::move(result.data));
    result.charged = 0;
    wake_workers(released);
}

void decode_ahead::drop(std::size_t job)
{
    std::lock_guard lock(m_mutex);
    slot& s = m_slots[job];
    s.dropped = true;
    bool released = false;
    // A finished result is released now; an unclaimed slot is later skipped by claim(), and a
    // running one is discarded by finish().
    if (s.state == slot_state::done) {
        m_waiting -= s.result.charged;
        released = s.result.charged != 0;
        uncharge(s.result.charged, std::move(s.result.data));
        s.result = {};
        s.state = slot_state::taken;
    }
    wake_workers(released);
}

} // namespace tarn
