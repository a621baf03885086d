/*
 * Computes SHA-1 incrementally, HMAC-SHA1 on top of it, and PBKDF2 from that HMAC. sha1 gathers
 * input into 64-byte blocks and folds each one into a five-word state; finish pads the input and
 * appends its bit length. hmac_sha1 keeps two sha1 states that have already absorbed the key pads,
 * and pbkdf2_hmac_sha1 resets one hmac object for every chained step.
 */
#include "sha1.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

// Callers rotate only by 1, 5 and 30.
std::uint32_t rol(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

std::uint32_t be32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

sha1::sha1() : m_h{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void sha1::compress(const std::uint8_t* block)
{
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = be32(block + 4 * i);
    for (int i = 16; i < 80; ++i)
        w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4];
    // Eighty rounds in four groups of twenty, each group with its own function and constant; the
    // round results are added to the old state, not put in its place.
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        std::uint32_t t = rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = t;
    }
    m_h[0] += a;
    m_h[1] += b;
    m_h[2] += c;
    m_h[3] += d;
    m_h[4] += e;
}

void sha1::update(std::span<const std::uint8_t> data)
{
    m_length += data.size();
    std::size_t pos = 0;
    // Bytes buffered by an earlier call are topped up to a full block first; e.g. 10 buffered plus
    // 30 new leave 40 buffered and nothing compressed.
    if (m_used) {
        std::size_t n = std::min(block_size - m_used, data.size());
        std::memcpy(m_buffer + m_used, data.data(), n);
        m_used += n;
        pos = n;
        if (m_used < block_size) return;
        compress(m_buffer);
        m_used = 0;
    }
    for (; pos + block_size <= data.size(); pos += block_size)
        compress(data.data() + pos);
    if (pos < data.size()) {
        m_used = data.size() - pos;
        std::memcpy(m_buffer, data.data() + pos, m_used);
    }
}

sha1::digest sha1::finish()
{
    // Taken before padding, because the update below also adds the padding bytes to m_length.
    std::uint64_t bits = m_length * 8;
    std::uint8_t pad[block_size * 2] = {0x80};
    // Padding ends on a block boundary: 10 bytes buffered give pad_len 46 (10+46+8 = 64); 60
    // buffered give pad_len 60 (60+60+8 = 128, two blocks).
    std::size_t pad_len = (m_used < 56 ? 56 : 120) - m_used;
    for (int i = 0; i < 8; ++i)
        pad[pad_len + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    update({pad, pad_len + 8});
    digest out;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = static_cast<std::uint8_t>(m_h[i] >> (24 - 8 * j));
    return out;
}

hmac_sha1::hmac_sha1(std::span<const std::uint8_t> key)
{
    std::uint8_t block[sha1::block_size] = {};
    // Keys longer than a block are replaced by their digest; shorter keys, an empty key included,
    // are zero-padded.
    if (key.size() > sha1::block_size) {
        sha1 h;
        h.update(key);
        sha1::digest d = h.finish();
        std::memcpy(block, d.data(), d.size());
    } else if (!key.empty()) {
        std::memcpy(block, key.data(), key.size());
    }
    std::uint8_t pad[sha1::block_size];
    for (std::size_t i = 0; i < sizeof pad; ++i)
        pad[i] = block[i] ^ 0x36;
    m_inner_start.update(pad);
    for (std::size_t i = 0; i < sizeof pad; ++i)
        pad[i] = block[i] ^ 0x5C;
    m_outer_start.update(pad);
    m_inner = m_inner_start;
}

sha1::digest hmac_sha1::finish()
{
    sha1::digest inner = m_inner.finish();
    // The outer start is copied so the object can be reset and reused with the same key; m_inner
    // stays consumed until reset is called.
    sha1 outer = m_outer_start;
    outer.update(inner);
    return outer.finish();
}

std::vector<std::uint8_t> pbkdf2_hmac_sha1(std::span<const std::uint8_t> password,
                                           std::span<const std::uint8_t> salt, unsigned iterations,
                                           std::size_t length)
{
    std::vector<std::uint8_t> out;
    hmac_sha1 mac(password);
    // Block counters start at 1 and follow the salt big-endian; length 32 takes all 20 bytes of
    // block 1 and 12 bytes of block 2.
    for (std::uint32_t block = 1; out.size() < length; ++block) {
        std::uint8_t index[4] = {
            static_cast<std::uint8_t>(block >> 24), static_cast<std::uint8_t>(block >> 16),
            static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
        mac.reset();
        mac.update(salt);
        mac.update(index);
        sha1::digest u = mac.finish();
        sha1::digest t = u;
        // An iteration count of 0 acts like 1, since this loop then does not run.
        for (unsigned i = 1; i < iterations; ++i) {
            mac.reset();
            mac.update(u);
            u = mac.finish();
            for (std::size_t j = 0; j < t.size(); ++j)
                t[j] ^= u[j];
        }
        std::size_t n = std::min(t.size(), length - out.size());
        out.insert(out.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

} // namespace tarn
