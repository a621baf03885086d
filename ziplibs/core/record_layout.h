// Signatures and fixed sizes of the zip records our readers look for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

inline constexpr std::uint32_t sig_local = 0x04034b50;
inline constexpr std::uint32_t sig_central = 0x02014b50;
inline constexpr std::uint32_t sig_eocd = 0x06054b50;
inline constexpr std::uint32_t sig_zip64_eocd = 0x06064b50;
inline constexpr std::uint32_t sig_zip64_locator = 0x07064b50;
inline constexpr std::size_t eocd_size = 22;
inline constexpr std::size_t locator_size = 20;
inline constexpr std::size_t zip64_eocd_size = 56;

} // namespace tarn
