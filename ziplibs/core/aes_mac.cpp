/*
 * Checks the code incrementally as raw bytes arrive. update() gathers the salt and the password
 * verifier, and derives the keys once that head is complete. After that it passes to HMAC-SHA1
 * every byte except the latest ten. verify() finishes the HMAC and compares the held-back ten
 * bytes with the start of the digest.
 */
#include "aes_mac.h"

#include <algorithm>

namespace tarn {

namespace {

constexpr std::size_t verifier_size = 2;
constexpr std::size_t code_size = 10;
constexpr unsigned key_iterations = 1000;

} // namespace

// The salt and key sizes follow from strength: 1 gives an 8-byte salt and a 16-byte key, 3 gives a
// 16-byte salt and a 32-byte key. Any other strength marks the verifier invalid. update() then
// ignores every byte, and verify() returns false because no HMAC was ever made.
aes_mac_verifier::aes_mac_verifier(std::string_view password, std::uint8_t strength)
    : m_password(password), m_valid(strength >= 1 && strength <= 3),
      m_salt_size(4 + 4 * std::size_t(strength)), m_key_size(8 + 8 * std::size_t(strength))
{
}

void aes_mac_verifier::update(std::span<const std::uint8_t> raw)
{
    if (!m_valid) return;
    std::size_t pos = 0;
    std::size_t head_size = m_salt_size + verifier_size;
    if (m_head.size() < head_size) {
        std::size_t n = std::min(head_size - m_head.size(), raw.size());
        m_head.insert(m_head.end(), raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
        pos = n;
        if (m_head.size() < head_size) return;
        auto pw =
            std::span(reinterpret_cast<const std::uint8_t*>(m_password.data()), m_password.size());
        // PBKDF2 yields two keys plus two bytes. The MAC key is the second key-sized block, at
        // offset m_key_size; the first block and the last two bytes are not used here.
        std::vector<std::uint8_t> keys = pbkdf2_hmac_sha1(pw, std::span(m_head.data(), m_salt_size),
                                                          key_iterations, 2 * m_key_size + 2);
        m_mac.emplace(std::span(keys.data() + m_key_size, m_key_size));
    }
    // Everything but the last ten bytes seen so far is data.
    m_tail.insert(m_tail.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.end());
    // For example, if 25 bytes follow the head, 15 go to the HMAC and 10 stay in m_tail, because
    // they may be the code.
    if (m_tail.size() > code_size) {
        std::size_t data = m_tail.size() - code_size;
        m_mac->update({m_tail.data(), data});
        m_tail.erase(m_tail.begin(), m_tail.begin() + static_cast<std::ptrdiff_t>(data));
    }
}

bool aes_mac_verifier::verify()
{
    // Returns false when the head never completed or fewer than ten bytes followed it.
    if (!m_mac || m_tail.size() != code_size) return false;
    sha1::digest d = m_mac->finish();
    // The SHA-1 digest has 20 bytes, and only its first ten are compared.
    return std::equal(m_tail.begin(), m_tail.end(), d.begin());
}

} // namespace tarn
