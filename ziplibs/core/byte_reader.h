// Little-endian field access and a buffered positional reader over an archive file.
//
// positional_reader::view(offset, n) returns a view of n bytes at offset, valid until the next
// call, or an empty view when the file holds fewer bytes there. n is at most max_view; the
// reader reads `fill` bytes ahead and never allocates more than the larger of the two, whatever
// an archive declares.
#pragma once

#include "archive_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarn {

inline std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t le64(const std::uint8_t* p)
{
    return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
}

// Writing the same fields: appended to a record being built, or stored over one read earlier.
inline void store_le16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void store_le32(std::uint8_t* p, std::uint32_t v)
{
    store_le16(p, std::uint16_t(v));
    store_le16(p + 2, std::uint16_t(v >> 16));
}
inline void store_le64(std::uint8_t* p, std::uint64_t v)
{
    store_le32(p, std::uint32_t(v));
    store_le32(p + 4, std::uint32_t(v >> 32));
}
template <typename T> void append_le(std::string& out, T v)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
}

class positional_reader
{
public:
    static constexpr std::size_t max_view = 256 * 1024;

    static constexpr std::size_t default_fill = 64 * 1024;

    positional_reader(archive_file file, std::uint64_t file_size, std::size_t fill = default_fill)
        : m_file(file), m_size(file_size), m_fill(fill)
    {
    }

    std::uint64_t size() const { return m_size; }
    std::span<const std::uint8_t> view(std::uint64_t offset, std::size_t n);
    bool failed() const { return m_failed; } // an I/O error, as opposed to a short file

private:
    archive_file m_file;
    std::uint64_t m_size;
    std::size_t m_fill;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_buffer_offset = 0;
    bool m_failed = false;
};

} // namespace tarn
