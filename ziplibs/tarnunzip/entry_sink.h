// Where an entry's produced bytes go: nowhere when testing, a temporary file when extracting.
#pragma once

#include "byte_buffer.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace tarn {

class entry_sink
{
public:
    virtual ~entry_sink() = default;
    // Forget what was written (a retry with another password starts over). False on failure.
    virtual bool restart() = 0;
    // False when writing failed; the sink keeps the reason.
    virtual bool write(std::span<const std::uint8_t> data) = 0;
    // The entry's data in one piece (decoded in memory): nothing more follows.
    virtual bool write_whole(std::span<const std::uint8_t> data) { return write(data); }
    // Room for the whole entry of `size` bytes that the decoder fills in place instead of
    // writing: on success, `target` is that room, or empty when the sink offers none (then the
    // data come through write_whole or write). The room is valid until the sink is finished
    // with. False when the sink failed.
    virtual bool room_for_whole(std::uint64_t size, std::span<std::uint8_t>& target)
    {
        (void)size;
        target = {};
        return true;
    }
    // Whether that room is a shared mapping of a file, whose pages may be dropped from memory
    // while it is written (page_trimmer) without losing what they hold.
    virtual bool room_is_file_mapping() const { return false; }
};

// Testing: the data are checked and dropped. The room for large entries is one buffer kept for
// the whole call, sized at once for the largest of them (largest_room), so that each one does not
// pay for fresh pages again.
class discarding_sink final : public entry_sink
{
public:
    explicit discarding_sink(std::uint64_t largest_room = 0) : m_largest(largest_room) {}
    bool restart() override { return true; }
    bool write(std::span<const std::uint8_t>) override { return true; }
    bool room_for_whole(std::uint64_t size, std::span<std::uint8_t>& target) override
    {
        m_room.resize(static_cast<std::size_t>(std::max(size, m_largest)));
        target = m_room.span().first(static_cast<std::size_t>(size));
        return true;
    }

private:
    std::uint64_t m_largest;
    byte_buffer m_room;
};

} // namespace tarn
