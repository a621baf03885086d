// Little-endian field access and a buffered positional reader over a file descriptor.
//
// positional_reader::view(offset, n) returns a view of n bytes at offset, valid until the next
// call, or an empty view when the file holds fewer bytes there. n is at most max_view; the
// reader reads `fill` bytes ahead and never allocates more than the larger of the two, whatever
// an archive declares.
#pragma once

#include <cstdint>
#include <span>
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

class positional_reader
{
public:
    static constexpr std::size_t max_view = 256 * 1024;

    static constexpr std::size_t default_fill = 64 * 1024;

    positional_reader(int fd, std::uint64_t file_size, std::size_t fill = default_fill)
        : m_fd(fd), m_size(file_size), m_fill(fill)
    {
    }

    std::uint64_t size() const { return m_size; }
    std::span<const std::uint8_t> view(std::uint64_t offset, std::size_t n);
    bool failed() const { return m_failed; } // an I/O error, as opposed to a short file

private:
    int m_fd;
    std::uint64_t m_size;
    std::size_t m_fill;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_buffer_offset = 0;
    bool m_failed = false;
};

} // namespace tarn
