// Worker threads that read and compress the files of an add ahead of the writer.
//
// Every file becomes jobs: one whole job when it is at most whole_file_limit bytes, else chunk
// jobs of chunk_size bytes. Each job is deflated by libdeflate; the piece of a chunk that does not
// end the file is then made joinable (its final-block bit cleared, closed on a byte boundary with
// empty blocks), so the pieces concatenate into one deflate stream. Stored files (level 0) are
// only read and checksummed. A file above whole_file_limit is sampled once while planning: it is
// stored when it does not shrink, and deflated one libdeflate level up when zlib would beat the
// mapped level on it; every piece of a file uses the same level.
//
// Memory: a job is charged its input and worst-case output when a worker claims it, and jobs are
// claimed strictly in order under one lock, with a job always allowed to start when nothing is
// charged. The writer takes pieces in the same order and releases each once libzip has copied it,
// so the piece the writer waits for never waits on memory held by later ones: the budget bounds
// memory without ever deadlocking. Workers never call back; the writer (the calling thread)
// polls wait() with a timeout to report progress and check for a stop.
#pragma once

#include "byte_buffer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarn {

inline constexpr std::uint64_t compress_memory_bound = 160ull << 20;
inline constexpr std::uint64_t whole_file_limit = 32ull << 20;
inline constexpr std::uint64_t chunk_size = 4ull << 20;

// How far the last piece of a file is read past the size the file had when it was planned: a
// file growing while it is read is stored with what it had then, up to this much more.
inline constexpr std::uint64_t growth_limit = 32ull << 20;

struct compress_input
{
    std::string path;
    std::uint64_t size = 0; // as seen when planning; what is read and stored may differ
    int level = 6;          // 0 stores
};

struct compressed_piece
{
    byte_buffer data;
    std::size_t length = 0;         // bytes of data used
    std::uint64_t input_length = 0; // bytes of the file this piece holds, as read
    std::uint32_t crc = 0;          // CRC-32 of those bytes
    int error = 0;                  // errno of a failed read
};

// Reads `length` bytes of a file at `offset` into `into`, fewer where the file ends first (it
// shrank since). With `more` > 0, goes on to the file's end, however far past `length` that is
// now, but at most `more` bytes further (files under /proc report no size; a file may be growing).
// Returns 0, or the errno of a failed read.
int read_piece(int fd, byte_buffer& into, std::uint64_t offset, std::uint64_t length,
               std::uint64_t more);

// The libdeflate level a zip level 1..9 starts from: on most data its output is no larger than
// zlib's at the same level while it compresses faster. Some text (server logs) is the exception,
// which large_file_level corrects for the files where it counts.
int libdeflate_level_for(int zip_level);

// Turns a complete raw deflate stream into one that does not end the data: the final-block bit is
// cleared and empty blocks bring it to a byte boundary (at most 6 more bytes: capacity must allow
// them). False when the data are not a valid stream.
bool make_joinable(std::uint8_t* data, std::size_t& length, std::size_t capacity);

// The libdeflate level a large file is deflated at, judged from samples at its start, middle and
// end; 0 stores it. Stored when no sample shrinks by 2 % at the fastest level (compressed media,
// archives, random data). Else libdeflate_level_for(zip_level), or one level higher when the
// samples come out larger at that level than with zlib at zip_level, so that the file does not
// end up larger than zlib would make it. An unreadable file gets the mapped level: reading it
// fails later anyway.
int large_file_level(const std::string& path, std::uint64_t size, int zip_level);

class compress_pipeline
{
public:
    compress_pipeline(std::vector<compress_input> inputs, unsigned workers,
                      std::uint64_t budget = compress_memory_bound);
    ~compress_pipeline();
    compress_pipeline(const compress_pipeline&) = delete;
    compress_pipeline& operator=(const compress_pipeline&) = delete;

    // Stored, not deflated: level 0, or a large file that does not shrink.
    bool stored(std::size_t file) const { return m_inputs[file].level == 0; }
    bool chunked(std::size_t file) const
    {
        return m_files[file].pieces > 1 || m_inputs[file].size > whole_file_limit;
    }
    std::size_t pieces(std::size_t file) const { return m_files[file].pieces; }
    std::uint64_t bytes_done(std::size_t file) const;

    // The piece once done (nullptr when the timeout passed first). Valid until release().
    compressed_piece* wait(std::size_t file, std::size_t piece, std::chrono::milliseconds timeout);
    void release(std::size_t file, std::size_t piece);
    // Gives up what is left of a file (it could not be read): pieces done are released, pieces
    // not started are never run, a piece running is released as soon as it ends.
    void abandon(std::size_t file);
    // Stops the workers; pieces not taken are abandoned.
    void stop();

private:
    enum class state { waiting, running, done };
    struct job
    {
        std::size_t file = 0;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool last = true;
        std::uint64_t need = 0;
        state st = state::waiting;
        bool released = false;
        bool abandoned = false;
        compressed_piece piece;
    };
    struct file_jobs
    {
        std::size_t first = 0;
        std::size_t pieces = 0;
        int level = 0; // libdeflate's
        std::unique_ptr<std::atomic<std::uint64_t>> done;
    };
    class worker_codecs;

    void work();
    void run(job& j, worker_codecs& codecs);
    void release_locked(job& j);

    std::vector<compress_input> m_inputs;
    std::vector<file_jobs> m_files;
    std::vector<job> m_jobs;
    std::uint64_t m_budget;
    std::uint64_t m_charged = 0;
    std::size_t m_next = 0;
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
};

} // namespace tarn
