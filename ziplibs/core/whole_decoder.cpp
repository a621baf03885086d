/*
 * Checks that an entry's data decompresses to exactly the size of the output span. Deflate goes to
 * libdeflate in one call, using the decompressor each object owns. Every other method runs step by
 * step through a stream decoder. Once that buffer fills, a one-byte probe tells an exact fit from
 * extra output.
 */
#include "whole_decoder.h"

#include "stream_decoder.h"

#include <libdeflate.h>
#include <new>

namespace tarn {

namespace {

whole_status decode_streaming(std::uint16_t method, std::span<const std::uint8_t> in,
                              std::span<std::uint8_t> out)
{
    auto decoder = make_stream_decoder(method);
    if (!decoder) return whole_status::unsupported;
    std::size_t in_pos = 0, out_pos = 0;
    for (;;) {
        decode_step s = decoder->run(in.subspan(in_pos), out.subspan(out_pos));
        in_pos += s.consumed;
        out_pos += s.produced;
        if (s.error) return whole_status::bad_data;
        // Stored data has no end marker, so for it the end of the input is the end of the data.
        if (s.finished || (method == method_stored && in_pos == in.size())) break;
        if (out_pos == out.size()) {
            // Full: one more byte would prove the declared size too small.
            std::uint8_t probe;
            decode_step more = decoder->run(in.subspan(in_pos), {&probe, 1});
            if (more.error) return whole_status::bad_data;
            if (more.produced) return whole_status::too_long;
            if (more.finished) break;
            // Still unfinished, with nothing consumed and no input left, means the data stops
            // early.
            if (more.consumed == 0 && in_pos == in.size()) return whole_status::bad_data;
            in_pos += more.consumed;
            continue;
        }
        if (s.consumed == 0 && s.produced == 0) return whole_status::bad_data; // truncated
    }
    // Stored bytes left unread are output beyond the declared size.
    if (method == method_stored && in_pos < in.size()) return whole_status::too_long;
    return out_pos == out.size() ? whole_status::ok : whole_status::too_short;
}

} // namespace

whole_decoder::whole_decoder() : m_inflater(libdeflate_alloc_decompressor())
{
    if (!m_inflater) throw std::bad_alloc();
}

whole_decoder::~whole_decoder()
{
    libdeflate_free_decompressor(m_inflater);
}

whole_status whole_decoder::decode(std::uint16_t method, std::span<const std::uint8_t> in,
                                   std::span<std::uint8_t> out)
{
    if (method != method_deflate) return decode_streaming(method, in, out);
    // Gives libdeflate a real address even when the expected size is zero and the span's data
    // pointer may be null.
    static std::uint8_t empty_target;
    std::size_t actual = 0;
    libdeflate_result r = libdeflate_deflate_decompress(m_inflater, in.data(), in.size(),
                                                        out.empty() ? &empty_target : out.data(),
                                                        out.size(), &actual);
    switch (r) {
    case LIBDEFLATE_SUCCESS:
        // With an actual-size pointer passed, libdeflate reports shorter output as success, so the
        // length is compared here.
        return actual == out.size() ? whole_status::ok : whole_status::too_short;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        return whole_status::too_long;
    default:
        return whole_status::bad_data;
    }
}

} // namespace tarn
