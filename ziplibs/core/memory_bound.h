// Memory limits of the decompression and compression paths.
//
// No buffer is ever sized from a size an archive declares unless that size is within
// entry_memory_bound; bigger entries are streamed through a fixed chunk. The decode-ahead
// worker holds at most pipeline_memory_bound bytes of finished entries at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

inline constexpr std::uint64_t entry_memory_bound = 32ull << 20;
inline constexpr std::uint64_t pipeline_memory_bound = 64ull << 20;
inline constexpr std::size_t stream_chunk = 1u << 20;

} // namespace tarn
