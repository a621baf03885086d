// Decompression of one entry held entirely in memory (within entry_memory_bound).
//
// The output span has exactly the declared size. `too_long` means the data would produce more
// than that, `too_short` fewer: in both cases the declared size lies and the entry is corrupt.
// Deflate goes through libdeflate (the fast path); other methods through stream_decoder.
// One whole_decoder per thread.
#pragma once

#include <cstdint>
#include <span>

struct libdeflate_decompressor;

namespace tarn {

enum class whole_status { ok, bad_data, too_long, too_short, unsupported };

class whole_decoder
{
public:
    whole_decoder();
    ~whole_decoder();
    whole_decoder(const whole_decoder&) = delete;
    whole_decoder& operator=(const whole_decoder&) = delete;

    whole_status decode(std::uint16_t method, std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out);

private:
    libdeflate_decompressor* m_inflater;
};

} // namespace tarn
