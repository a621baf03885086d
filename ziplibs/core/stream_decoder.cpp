/*
 * Streaming decompression behind one interface: make_stream_decoder picks the stored, raw-deflate
 * or bzip2 implementation for a method code and returns nullptr for others. Each run call clamps
 * both spans to max_step, reports how much it consumed and produced, and leaves the caller to call
 * again with the rest. The compressing decoders remember when their stream has ended and then
 * report finished without touching the codec. Codec allocation failures surface as std::bad_alloc,
 * both at construction and during run.
 */
#include "stream_decoder.h"

#include <algorithm>
#include <bzlib.h>
#include <climits>
#include <cstring>
#include <new>
#include <zlib.h>

namespace tarn {

namespace {

// Both codecs count in 32-bit units; feed them at most this much per call.
constexpr std::size_t max_step = 1u << 30;

class stored_decoder final : public stream_decoder
{
public:
    decode_step run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override
    {
        // Copies as much as both spans allow and never reports finished; for stored data, the
        // caller decides the end from the input.
        std::size_t n = std::min(in.size(), out.size());
        if (n) std::memcpy(out.data(), in.data(), n);
        return {n, n, false, false};
    }
};

class deflate_decoder final : public stream_decoder
{
public:
    deflate_decoder()
    {
        // Negative window bits select raw deflate with no zlib header, the form zip entries hold.
        if (inflateInit2(&m_z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~deflate_decoder() override { inflateEnd(&m_z); }

    decode_step run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override
    {
        // After the stream ended, further calls return finished with zero counts.
        if (m_done) return {0, 0, true, false};
        m_z.next_in = const_cast<Bytef*>(in.data());
        // The clamp keeps the cast to uInt from truncating; a larger span is simply consumed over
        // several calls.
        m_z.avail_in = static_cast<uInt>(std::min(in.size(), max_step));
        m_z.next_out = out.data();
        m_z.avail_out = static_cast<uInt>(std::min(out.size(), max_step));
        uInt in_before = m_z.avail_in, out_before = m_z.avail_out;
        int rc = inflate(&m_z, Z_SYNC_FLUSH);
        decode_step s{in_before - m_z.avail_in, out_before - m_z.avail_out, false, false};
        // Z_BUF_ERROR only means no progress was possible with these buffers, so it is not marked
        // as an error; the caller supplies more input or output.
        if (rc == Z_STREAM_END)
            m_done = s.finished = true;
        else if (rc == Z_MEM_ERROR)
            throw std::bad_alloc();
        else if (rc != Z_OK && rc != Z_BUF_ERROR)
            s.error = true;
        return s;
    }

private:
    z_stream m_z{};
    bool m_done = false;
};

class bzip2_decoder final : public stream_decoder
{
public:
    bzip2_decoder()
    {
        // Verbosity 0 and small 0 select the normal, faster decompression mode.
        if (BZ2_bzDecompressInit(&m_bz, 0, 0) != BZ_OK) throw std::bad_alloc();
    }
    ~bzip2_decoder() override { BZ2_bzDecompressEnd(&m_bz); }

    decode_step run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override
    {
        if (m_done) return {0, 0, true, false};
        m_bz.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(in.data()));
        m_bz.avail_in = static_cast<unsigned>(std::min(in.size(), max_step));
        m_bz.next_out = reinterpret_cast<char*>(out.data());
        m_bz.avail_out = static_cast<unsigned>(std::min(out.size(), max_step));
        unsigned in_before = m_bz.avail_in, out_before = m_bz.avail_out;
        decode_step s{};
        if (m_bz.avail_out == 0) return s; // bzip2 reports an error for an empty output span
        int rc = BZ2_bzDecompress(&m_bz);
        s.consumed = in_before - m_bz.avail_in;
        s.produced = out_before - m_bz.avail_out;
        if (rc == BZ_STREAM_END)
            m_done = s.finished = true;
        else if (rc == BZ_MEM_ERROR)
            throw std::bad_alloc();
        else if (rc != BZ_OK)
            s.error = true;
        return s;
    }

private:
    bz_stream m_bz{};
    bool m_done = false;
};

} // namespace

bool method_supported(std::uint16_t method)
{
    return method == method_stored || method == method_deflate || method == method_bzip2;
}

std::unique_ptr<stream_decoder> make_stream_decoder(std::uint16_t method)
{
    switch (method) {
    case method_stored:
        return std::make_unique<stored_decoder>();
    case method_deflate:
        return std::make_unique<deflate_decoder>();
    case method_bzip2:
        return std::make_unique<bzip2_decoder>();
    default:
        return nullptr;
    }
}

} // namespace tarn
