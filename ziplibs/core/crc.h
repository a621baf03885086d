// CRC-32 as zip stores it (libdeflate's, the fastest at hand). crc32_update(0, ...) starts.
#pragma once

#include <cstdint>
#include <span>

namespace tarn {

std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::uint8_t> data);

} // namespace tarn
