/*
 * Serves positional_reader views from one cached buffer and refills it from the file only when the
 * requested range is not wholly inside it.
 */
#include "byte_reader.h"

#include <algorithm>

namespace tarn {

std::span<const std::uint8_t> positional_reader::view(std::uint64_t offset, std::size_t n)
{
    // Writing n > m_size - offset instead of offset + n > m_size keeps the bounds check from
    // overflowing.
    if (n > max_view || offset > m_size || n > m_size - offset) return {};
    if (offset >= m_buffer_offset && offset + n <= m_buffer_offset + m_buffer.size())
        return {m_buffer.data() + (offset - m_buffer_offset), n};

    // Reads the larger of n and the fill size, never past m_size; a 30-byte view far from the end
    // fills 64 KiB.
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::max(n, m_fill), m_size - offset));
    m_buffer.resize(want);
    std::size_t got = 0;
    while (got < want) {
        std::int64_t r = m_file.read_some(m_buffer.data() + got, want - got, offset + got);
        if (r <= 0) {
            // Zero is end of file and negative is an I/O error. Either way a short buffer makes
            // views fail, and only an error sets failed().
            if (r < 0) m_failed = true;
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    m_buffer.resize(got);
    m_buffer_offset = offset;
    if (got < n) return {};
    return {m_buffer.data(), n};
}

} // namespace tarn
