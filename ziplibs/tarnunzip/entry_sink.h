// Where an entry's produced bytes go: nowhere when testing, a temporary file when extracting.
#pragma once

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
};

class discarding_sink final : public entry_sink
{
public:
    bool restart() override { return true; }
    bool write(std::span<const std::uint8_t>) override { return true; }
};

} // namespace tarn
