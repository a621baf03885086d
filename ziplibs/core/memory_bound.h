// Memory limits of the decompression and compression paths.
//
// No buffer is ever sized from a size an archive declares unless that size is within
// entry_memory_bound(); bigger entries are streamed through a fixed chunk. The decode-ahead
// workers hold at most pipeline_memory_bound() bytes of entries at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// What one entry may take to be decoded whole (its compressed and produced bytes together): a
// thirty-second of the machine's memory, at least 32 MiB and at most 256 MiB. The environment
// variable TARN_DECODE_MEMORY_MIB sets it instead (at least 1 MiB).
std::uint64_t entry_memory_bound();
// Room for two entries at the bound.
std::uint64_t pipeline_memory_bound();

inline constexpr std::size_t stream_chunk = 1u << 20;

} // namespace tarn
