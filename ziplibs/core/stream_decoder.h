// Streaming decompression of one entry's data, for entries too large to hold in memory.
//
// Methods: 0 stored, 8 deflate (zlib), 12 bzip2. run() consumes input and fills output as far as
// both allow; `finished` says the compressed stream ended (for stored data the end of the input
// is the end). A stream that has not finished when the input runs out is truncated. The decoder
// never produces more than the output span it is given, so callers bound memory themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace tarn {

inline constexpr std::uint16_t method_stored = 0;
inline constexpr std::uint16_t method_deflate = 8;
inline constexpr std::uint16_t method_bzip2 = 12;

bool method_supported(std::uint16_t method);

struct decode_step
{
    std::size_t consumed = 0;
    std::size_t produced = 0;
    bool finished = false;
    bool error = false; // the data are not a valid stream
};

class stream_decoder
{
public:
    virtual ~stream_decoder() = default;
    virtual decode_step run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) = 0;
};

// nullptr for an unsupported method; throws std::bad_alloc when the codec cannot allocate.
std::unique_ptr<stream_decoder> make_stream_decoder(std::uint16_t method);

} // namespace tarn
