// Checks the authentication code of a WinZip AES entry from its raw (still encrypted) bytes:
// salt, 2-byte password verifier, encrypted data, 10-byte code. The code is HMAC-SHA1 over the
// encrypted data with the second key PBKDF2 derives from the password and salt.
//
// libzip 1.7.3 checks the code itself but reports "CRC error" both when it fails and, for stored
// AE-2 entries, after it succeeded (it also compares the CRC field, which AE-2 leaves 0); this
// check tells the two apart. Feed the raw bytes in any pieces; the verifier keeps the last ten.
#pragma once

#include "sha1.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarn {

class aes_mac_verifier
{
public:
    // strength: 1, 2, 3 for 128, 192, 256-bit keys.
    aes_mac_verifier(std::string_view password, std::uint8_t strength);

    void update(std::span<const std::uint8_t> raw);
    // True when the bytes fed form a complete entry whose code matches.
    bool verify();

private:
    std::string_view m_password;
    bool m_valid;
    std::size_t m_salt_size;
    std::size_t m_key_size;
    std::vector<std::uint8_t> m_head; // salt and verifier
    std::optional<hmac_sha1> m_mac;
    std::vector<std::uint8_t> m_tail; // the last ten bytes seen (possibly the code)
};

} // namespace tarn
