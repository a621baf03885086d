// SHA-1, HMAC-SHA1 and PBKDF2-HMAC-SHA1: what checking a WinZip AES authentication code needs.
// Not for anything that must resist collisions; the AES format fixes these functions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tarn {

class sha1
{
public:
    static constexpr std::size_t digest_size = 20;
    static constexpr std::size_t block_size = 64;
    using digest = std::array<std::uint8_t, digest_size>;

    sha1();
    void update(std::span<const std::uint8_t> data);
    digest finish();

private:
    void compress(const std::uint8_t* block);

    std::uint32_t m_h[5];
    std::uint64_t m_length = 0;
    std::uint8_t m_buffer[block_size];
    std::size_t m_used = 0;
};

class hmac_sha1
{
public:
    explicit hmac_sha1(std::span<const std::uint8_t> key);
    void update(std::span<const std::uint8_t> data) { m_inner.update(data); }
    sha1::digest finish();
    // Starts over with the same key.
    void reset() { m_inner = m_inner_start; }

private:
    sha1 m_inner_start, m_outer_start, m_inner;
};

std::vector<std::uint8_t> pbkdf2_hmac_sha1(std::span<const std::uint8_t> password,
                                           std::span<const std::uint8_t> salt, unsigned iterations,
                                           std::size_t length);

} // namespace tarn
