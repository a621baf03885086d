// Worker threads that decompress entries ahead of the calling thread.
//
// Each worker reads the archive by position and has its own libzip handle (for encrypted
// entries); the workers claim the given entries strictly in the given order and decode each into
// memory (each fits entry_memory_bound()), all of them together holding at most
// pipeline_memory_bound() bytes: a job is charged its buffers when it is claimed and is released
// only once the caller is done with its bytes, and a job may always be claimed when nothing is
// charged. So the job the caller waits for never waits on memory held by later jobs. Nor do the
// workers run further ahead of the caller than 32 MiB of finished entries (less with a lower
// memory bound): when the caller is the slower one (writing many files), more would only cost
// memory.
//
// Buffers given back are kept for reuse (a few, counted against the same budget, freed first
// when it runs short): a fresh 100 MB buffer costs as much in page faults as decompressing into
// it. Workers never call back; the calling thread takes the results in order with take(), gives
// them back with give_back(), and drop()s jobs it no longer needs. The destructor stops and
// joins the workers.
#pragma once

#include "byte_buffer.h"
#include "cdscan.h"
#include "decode_status.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarn {

class entry_decoder;

// Whether an entry is one for the workers: readable, in memory bounds, and not encrypted unless
// a password was given (questions are for the calling thread).
bool worth_decoding_ahead(const cd_entry& e, const std::string& password);

struct ahead_result
{
    decode_status status = decode_status::not_done;
    byte_buffer data;
    std::uint64_t charged = 0;   // pass to release() when done with data
    bool password_tried = false; // the given password was tried and failed
};

class decode_ahead
{
public:
    // path / file: the archive, for libzip and for reading by position.
    // indexes: the archive indexes to decode, in the order the caller will take them.
    // password: tried on encrypted entries (empty: encrypted entries are left to the caller).
    decode_ahead(std::string path, archive_file file, const cd_archive& archive,
                 std::vector<std::size_t> indexes, std::string password);
    ~decode_ahead();
    decode_ahead(const decode_ahead&) = delete;
    decode_ahead& operator=(const decode_ahead&) = delete;

    std::size_t jobs() const { return m_slots.size(); }
    std::size_t index_of(std::size_t job) const { return m_slots[job].index; }

    ahead_result take(std::size_t job);
    void give_back(ahead_result&& result);
    void drop(std::size_t job);

private:
    enum class slot_state { waiting, running, done, taken };
    struct slot
    {
        std::size_t index = 0;
        slot_state state = slot_state::waiting;
        bool dropped = false;
        ahead_result result;
    };

    // A job and the buffers it may use, charged to the budget.
    struct claimed
    {
        std::size_t job = 0;
        byte_buffer out, in;
        std::uint64_t charged = 0;    // both buffers
        std::uint64_t in_charged = 0; // the input buffer's part
    };

    void work();
    bool claim(claimed& c);
    ahead_result decode(entry_decoder& decoder, claimed& c);
    void finish(std::size_t job, ahead_result result, claimed& c);
    // With m_mutex held: wakes the workers that the change may let go on.
    void wake_workers(bool memory_released);
    // With m_mutex held.
    byte_buffer take_spare(std::uint64_t size);
    void keep_spare(byte_buffer buffer);
    void uncharge(std::uint64_t bytes, byte_buffer buffer);

    std::string m_path;
    archive_file m_file;
    const cd_archive& m_archive;
    std::string m_password;
    std::vector<slot> m_slots;
    std::mutex m_mutex;
    // Workers wait on m_work_changed, the caller on m_done. Each side is woken only when what it
    // waits for may have come: with many small files, a wake-up per entry in both directions
    // cost more than writing the files.
    std::condition_variable m_work_changed;
    std::condition_variable m_done;
    std::size_t m_waits_for_memory = 0; // workers waiting for buffers to be released
    std::size_t m_waits_for_caller = 0; // workers waiting for the caller to catch up
    bool m_held_back = false;           // the caller fell behind: wait till it halves the gap
    std::size_t m_caller_waits_for = static_cast<std::size_t>(-1); // a job the caller waits on
    std::size_t m_next = 0;                                        // the next job to claim
    std::uint64_t m_charged = 0;
    std::uint64_t m_waiting = 0; // charged to finished jobs the caller has not taken yet
    std::vector<byte_buffer> m_spare;
    std::uint64_t m_spare_bytes = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace tarn
