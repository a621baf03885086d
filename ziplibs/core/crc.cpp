/*
 * Runs the zip CRC-32 through libdeflate, carrying the running value across calls.
 */
#include "crc.h"

#include <libdeflate.h>

namespace tarn {

std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::uint8_t> data)
{
    return libdeflate_crc32(crc, data.data(), data.size());
}

} // namespace tarn
