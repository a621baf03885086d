#include "compress_pipeline.h"

#include "crc.h"
#include "file_io.h"
#include "unique_fd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libdeflate.h>
#include <memory>
#include <zlib.h>

namespace tarn {

namespace {

std::uint64_t deflate_need(std::uint64_t length)
{
    return length + length / 8 + 4096;
}

} // namespace

int libdeflate_level_for(int zip_level)
{
    // Measured on 193 MB of headers, documentation and libraries: libdeflate at the same level
    // gives 66.32 MB against zlib's 66.45 MB at level 6, about three times faster; level 5
    // would be 0.4 % larger than zlib's 6. The other levels compare alike. A 42 MB server log
    // is the exception: at 5 and 6 libdeflate is 1.7 % and 3 % larger than zlib (at 7, 2 %
    // smaller than zlib's 6 and still faster), hence large_file_level.
    return std::clamp(zip_level, 0, 9);
}

namespace {

constexpr std::size_t sample_size = 64 * 1024;

// Reads the three samples with `read(into, offset)` and tries them at the fastest level.
// `fast` is a level-1 compressor to use (nullptr: one is made for the call).
template <typename reader>
bool samples_incompressible(std::uint64_t size, reader read, libdeflate_compressor* fast = nullptr)
{
    if (size < 3 * sample_size) return false;
    libdeflate_compressor* c = fast ? fast : libdeflate_alloc_compressor(1);
    if (!c) return false;
    byte_buffer in(sample_size), out(libdeflate_deflate_compress_bound(c, sample_size));
    bool incompressible = true;
    for (std::uint64_t at : {std::uint64_t(0), size / 2, size - sample_size}) {
        if (!read(in.data(), at)) {
            incompressible = false;
            break;
        }
        std::size_t n =
            libdeflate_deflate_compress(c, in.data(), sample_size, out.data(), out.size());
        if (n != 0 && n < sample_size - sample_size / 50) incompressible = false;
    }
    if (!fast) libdeflate_free_compressor(c);
    return incompressible;
}

// Larger than the incompressible samples: on small samples of binaries libdeflate fares worse
// against zlib than on the whole file. Of 120 files of 1 to 8 MB that libdeflate at 6 compresses
// better than zlib, samples of 64 KiB wrongly favoured zlib on 12, of 128 KiB on 9, of 256 KiB
// on 2.
constexpr std::size_t level_sample_size = 256 * 1024;

// Raw deflate size from zlib, as a zip level asks of Info-ZIP or zlib.
std::size_t zlib_deflated_size(std::span<const std::uint8_t> data, int level)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    byte_buffer out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    std::size_t n = z.total_out;
    deflateEnd(&z);
    return rc == Z_STREAM_END ? n : 0;
}

// Whether the samples at start, middle and end deflate larger with libdeflate at `level` than
// with zlib at `zip_level` (false when that cannot be told).
template <typename reader>
bool samples_favour_zlib(std::uint64_t size, reader read, int level, int zip_level)
{
    if (size < 3 * level_sample_size) return false;
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> c(
        libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    if (!c) return false;
    byte_buffer in(level_sample_size);
    byte_buffer out(libdeflate_deflate_compress_bound(c.get(), level_sample_size));
    std::uint64_t ours = 0, zlib = 0;
    for (std::uint64_t at : {std::uint64_t(0), size / 2, size - level_sample_size}) {
        if (!read(in.data(), level_sample_size, at)) return false;
        std::size_t n = zlib_deflated_size(in.span(), zip_level);
        if (n == 0) return false;
        zlib += n;
        ours += libdeflate_deflate_compress(c.get(), in.data(), in.size(), out.data(), out.size());
    }
    return ours > zlib;
}

// Deflate data as stored blocks: what deflating incompressible data comes to, without the cost.
std::size_t stored_blocks(std::span<const std::uint8_t> data, std::uint8_t* out)
{
    std::size_t n = 0, pos = 0;
    do {
        std::size_t len = std::min<std::size_t>(65535, data.size() - pos);
        bool final = pos + len == data.size();
        out[n++] = final ? 1 : 0;
        out[n++] = static_cast<std::uint8_t>(len);
        out[n++] = static_cast<std::uint8_t>(len >> 8);
        out[n++] = static_cast<std::uint8_t>(~len);
        out[n++] = static_cast<std::uint8_t>(~len >> 8);
        if (len) std::memcpy(out + n, data.data() + pos, len);
        n += len;
        pos += len;
    } while (pos < data.size());
    return n;
}

} // namespace

int read_piece(int fd, byte_buffer& into, std::uint64_t offset, std::uint64_t length,
               std::uint64_t more)
{
    // One byte more than planned shows whether there is more to come, without a second look.
    auto want = static_cast<std::size_t>(length + (more > 0 ? 1 : 0));
    into.resize(want);
    std::size_t got = 0;
    auto read_at = [&](std::uint8_t* to, std::size_t n, std::uint64_t at) -> ssize_t {
        for (;;) {
            ssize_t r = ::pread(fd, to, n, static_cast<off_t>(at));
            if (r >= 0 || errno != EINTR) return r;
        }
    };
    while (got < want) {
        ssize_t n = read_at(into.data() + got, want - got, offset + got);
        if (n < 0) return errno ? errno : EIO;
        if (n == 0) break; // the end came early: the file is shorter than it was
        got += static_cast<std::size_t>(n);
    }
    if (got < want || more == 0) {
        into.resize(got);
        return 0;
    }
    // The file goes on past its planned end: read to its end, in steps, up to `more` bytes.
    std::vector<std::uint8_t> rest(into.data(), into.data() + got);
    constexpr std::size_t step = 1 << 20;
    while (rest.size() < length + more) {
        std::size_t at = rest.size();
        rest.resize(at + std::min<std::size_t>(step, length + more - at));
        ssize_t n = read_at(rest.data() + at, rest.size() - at, offset + at);
        if (n < 0) return errno ? errno : EIO;
        rest.resize(at + static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    into.resize(rest.size());
    if (!rest.empty()) std::memcpy(into.data(), rest.data(), rest.size());
    return 0;
}

int large_file_level(const std::string& path, std::uint64_t size, int zip_level)
{
    int level = libdeflate_level_for(zip_level);
    if (level == 0) return level;
    unique_fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return level;
    auto read = [&](std::uint8_t* into, std::size_t length, std::uint64_t at) {
        return pread_all(fd.get(), into, length, at);
    };
    if (samples_incompressible(size, [&](std::uint8_t* into, std::uint64_t at) {
            return read(into, sample_size, at);
        }))
        return 0;
    // One level up is enough where it was measured, and each level up costs far more time.
    return samples_favour_zlib(size, read, level, zip_level) ? std::min(level + 1, 12) : level;
}

// The compressors of one worker, made on first use and kept for its later jobs.
class compress_pipeline::worker_codecs
{
public:
    ~worker_codecs()
    {
        for (auto* c : m_libdeflate)
            if (c) libdeflate_free_compressor(c);
    }

    libdeflate_compressor* libdeflate(int level)
    {
        auto*& c = m_libdeflate[static_cast<std::size_t>(level)];
        if (!c) c = libdeflate_alloc_compressor(level);
        if (!c) throw std::bad_alloc();
        return c;
    }

private:
    std::array<libdeflate_compressor*, 13> m_libdeflate{};
};

bool make_joinable(std::uint8_t* data, std::size_t& length, std::size_t capacity)
{
    // Walk the blocks with zlib (Z_BLOCK stops after each one), clearing the final-block bit of
    // the block that has it; then close on a byte boundary with empty blocks, as zlib's gzjoin.
    if (length == 0 || capacity < length + 6) return false;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) throw std::bad_alloc();
    z.next_in = data;
    z.avail_in = static_cast<uInt>(length);
    bool last = data[0] & 1;
    data[0] &= static_cast<std::uint8_t>(~1);
    std::uint8_t junk[32768];
    bool ok = true;
    for (;;) {
        z.next_out = junk;
        z.avail_out = sizeof junk;
        int rc = inflate(&z, Z_BLOCK);
        if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END) {
            ok = false;
            break;
        }
        if (z.data_type & 128) {
            if (last) break;
            int pos = z.data_type & 7;
            if (pos != 0) {
                std::uint8_t mask = static_cast<std::uint8_t>(0x100 >> pos);
                last = z.next_in[-1] & mask;
                z.next_in[-1] &= static_cast<std::uint8_t>(~mask);
            } else {
                if (z.avail_in == 0) {
                    ok = false;
                    break;
                }
                last = z.next_in[0] & 1;
                z.next_in[0] &= static_cast<std::uint8_t>(~1);
            }
        } else if (z.avail_in == 0 && z.avail_out != 0) {
            ok = false; // ran out before the final block ended
            break;
        }
    }
    int pos = z.data_type & 7;
    std::size_t used = static_cast<std::size_t>(z.next_in - data);
    inflateEnd(&z);
    if (!ok || used == 0) return false;
    std::size_t n = used - 1;
    std::uint8_t last_byte = data[n];
    auto put = [&](std::uint8_t b) { data[n++] = b; };
    if (pos == 0) {
        put(last_byte);
    } else {
        last_byte &= static_cast<std::uint8_t>((0x100 >> pos) - 1);
        if (pos & 1) { // an empty stored block
            put(last_byte);
            if (pos == 1) put(0);
            for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF})
                put(b);
        } else { // one to three empty fixed blocks
            if (pos == 6) {
                put(static_cast<std::uint8_t>(last_byte | 8));
                last_byte = 0;
            }
            if (pos >= 4) {
                put(static_cast<std::uint8_t>(last_byte | 0x20));
                last_byte = 0;
            }
            put(static_cast<std::uint8_t>(last_byte | 0x80));
            put(0);
        }
    }
    length = n;
    return true;
}

compress_pipeline::compress_pipeline(std::vector<compress_input> inputs, unsigned workers,
                                     std::uint64_t budget)
    : m_inputs(std::move(inputs)), m_budget(budget)
{
    m_files.resize(m_inputs.size());
    for (std::size_t f = 0; f < m_inputs.size(); ++f) {
        compress_input& in = m_inputs[f];
        file_jobs& fj = m_files[f];
        // Sampling deflates 768 KiB twice, 20 to 50 ms at level 6: little beside deflating the
        // 32 MiB and more of such a file (0.6 s at least), too much for the many small ones.
        fj.level = in.level > 0 && in.size > whole_file_limit
                       ? large_file_level(in.path, in.size, in.level)
                       : libdeflate_level_for(in.level);
        if (fj.level == 0) in.level = 0;
        fj.first = m_jobs.size();
        fj.done = std::make_unique<std::atomic<std::uint64_t>>(0);
        bool whole = in.size <= whole_file_limit;
        std::uint64_t step = whole ? std::max<std::uint64_t>(in.size, 1) : chunk_size;
        for (std::uint64_t off = 0;;) {
            job j;
            j.file = f;
            j.offset = off;
            j.length = std::min(step, in.size - off);
            j.last = off + j.length >= in.size;
            j.need = in.level == 0 ? j.length : j.length + deflate_need(j.length);
            m_jobs.push_back(std::move(j));
            off += step;
            if (off >= in.size) break;
        }
        fj.pieces = m_jobs.size() - fj.first;
    }
    workers = std::max(1u, workers);
    for (unsigned i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

compress_pipeline::~compress_pipeline()
{
    stop();
}

void compress_pipeline::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

std::uint64_t compress_pipeline::bytes_done(std::size_t file) const
{
    return m_files[file].done->load(std::memory_order_relaxed);
}

void compress_pipeline::work()
{
    worker_codecs codecs;
    for (;;) {
        std::size_t index;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] {
                while (m_next < m_jobs.size() && m_jobs[m_next].abandoned)
                    ++m_next;
                if (m_stopping || m_next >= m_jobs.size()) return true;
                return m_charged == 0 || m_charged + m_jobs[m_next].need <= m_budget;
            });
            if (m_stopping || m_next >= m_jobs.size()) return;
            index = m_next++;
            m_charged += m_jobs[index].need;
            m_jobs[index].st = state::running;
        }
        job& j = m_jobs[index];
        try {
            run(j, codecs);
        } catch (const std::bad_alloc&) {
            j.piece.error = ENOMEM;
        }
        if (j.piece.error == 0)
            m_files[j.file].done->fetch_add(j.length, std::memory_order_relaxed);
        {
            std::lock_guard lock(m_mutex);
            j.st = state::done;
            if (j.abandoned) release_locked(j);
        }
        m_changed.notify_all();
    }
}

void compress_pipeline::run(job& j, worker_codecs& codecs)
{
    const compress_input& in = m_inputs[j.file];
    compressed_piece& p = j.piece;
    p.input_length = j.length;
    // Links were followed when the file was found; it is read where it then led.
    unique_fd fd(::open(in.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        p.error = errno ? errno : EIO;
        return;
    }
    byte_buffer input;
    if (int error = read_piece(fd.get(), input, j.offset, j.length, j.last ? growth_limit : 0)) {
        p.error = error;
        return;
    }
    fd.reset();
    p.input_length = input.size();
    p.crc = crc32_update(0, input.span());
    if (in.level == 0) {
        p.data = std::move(input);
        p.length = p.data.size();
        return;
    }
    // A piece of a large file is deflated on its own (its matches do not reach into the piece
    // before, which costs a few bytes per piece) and made joinable unless it ends the file.
    libdeflate_compressor* c = codecs.libdeflate(m_files[j.file].level);
    p.data.resize(std::max(libdeflate_deflate_compress_bound(c, input.size()),
                           input.size() + 5 * (input.size() / 65535 + 1)) +
                  16);
    bool incompressible = samples_incompressible(
        input.size(),
        [&](std::uint8_t* into, std::uint64_t at) {
            std::memcpy(into, input.data() + at, sample_size);
            return true;
        },
        codecs.libdeflate(1));
    p.length = incompressible ? stored_blocks(input.span(), p.data.data())
                              : libdeflate_deflate_compress(c, input.data(), input.size(),
                                                            p.data.data(), p.data.size());
    if (p.length == 0 || (!j.last && !make_joinable(p.data.data(), p.length, p.data.size())))
        p.error = EIO;
}

compressed_piece* compress_pipeline::wait(std::size_t file, std::size_t piece,
                                          std::chrono::milliseconds timeout)
{
    job& j = m_jobs[m_files[file].first + piece];
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [&] { return j.st == state::done; })) return nullptr;
    return &j.piece;
}

void compress_pipeline::release_locked(job& j)
{
    if (j.released || j.st != state::done) return;
    j.released = true;
    m_charged -= j.need;
    j.piece.data.release();
}

void compress_pipeline::release(std::size_t file, std::size_t piece)
{
    {
        std::lock_guard lock(m_mutex);
        release_locked(m_jobs[m_files[file].first + piece]);
    }
    m_changed.notify_all();
}

void compress_pipeline::abandon(std::size_t file)
{
    {
        std::lock_guard lock(m_mutex);
        const file_jobs& f = m_files[file];
        for (std::size_t i = f.first; i < f.first + f.pieces; ++i) {
            m_jobs[i].abandoned = true;
            release_locked(m_jobs[i]);
        }
    }
    m_changed.notify_all();
}

} // namespace tarn
