// A heap buffer of bytes that is not zero-filled on allocation (decoders overwrite it anyway).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace tarn {

class byte_buffer
{
public:
    byte_buffer() = default;
    explicit byte_buffer(std::size_t size) { resize(size); }
    byte_buffer(byte_buffer&& other) noexcept
        : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    byte_buffer& operator=(byte_buffer&& other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    // Keeps the allocation when it is big enough; the contents are unspecified afterwards.
    void resize(std::size_t size)
    {
        if (size > m_capacity) {
            release(); // first: never both at once, and empty should the allocation throw
            m_data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
            m_capacity = size;
        }
        m_size = size;
    }
    void release()
    {
        m_data.reset();
        m_size = m_capacity = 0;
    }

    std::uint8_t* data() { return m_data.get(); }
    const std::uint8_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    std::span<std::uint8_t> span() { return {m_data.get(), m_size}; }
    std::span<const std::uint8_t> span() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace tarn
