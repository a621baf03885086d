// Calls the tarnzip entry and records every message, with a scripted comment answer and stop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tarn.h>
#include <thread>
#include <vector>

namespace tarn_test {

struct zip_message
{
    std::int32_t code = 0;
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t compressed = 0;
    std::uint8_t ratio = 0;
    std::uint8_t progress = 0;
    std::uint8_t reason = 0;
    std::int32_t count = 0; // of 70, and the disk number of 110
    std::thread::id thread;
};

class zip_call
{
public:
    std::optional<std::string> comment; // the answer to message 140 (nullopt: none given)
    std::function<bool(const zip_message&)> stop_when; // answer 1 to this message

    std::uint32_t run(const std::vector<std::string>& args);

    std::vector<zip_message> messages;
    std::vector<std::string> names(std::int32_t code) const;
    std::vector<std::pair<std::string, int>> skips() const;

private:
    static std::int32_t callback(std::int32_t code, void* data, void* user);
    std::int32_t handle(std::int32_t code, void* data);
};

} // namespace tarn_test
