// Calls the tarnunzip entry and records every message, with scripted answers to its questions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <tarn.h>
#include <vector>

namespace tarn_test {

struct message
{
    std::int32_t code = 0;
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t compressed = 0;
    std::uint64_t processed = 0;
    std::uint32_t attributes = 0;
    std::uint32_t dos = 0;
    std::int64_t mtime = 0;
    std::uint8_t ratio = 0;
    std::uint8_t progress = 0;
    std::uint8_t reason = 0;
    std::uint8_t encrypted = 0;
    std::int32_t count = 0; // of 70, and the volume number of 110
    std::string text;       // comment of 130, entry comment of stats records
};

class unzip_call
{
public:
    // Answers message 10: returns the decision byte, may fill new_name.
    std::function<std::uint8_t(const std::string& name, std::string& new_name)> on_replace;
    // Answers message 100: returns the status byte, fills password.
    std::function<std::uint8_t(const std::string& name, std::string& password)> on_password;
    // Return true to answer 1 (stop) to this message.
    std::function<bool(const message&)> stop_when;

    std::uint32_t run(const std::vector<std::string>& args);

    std::vector<message> messages;
    std::vector<message> of(std::int32_t code) const;
    std::vector<std::string> names(std::int32_t code) const;
    // (name, reason) of every message 1060.
    std::vector<std::pair<std::string, int>> skips() const;

private:
    static std::int32_t callback(std::int32_t code, void* data, void* user);
    std::int32_t handle(std::int32_t code, void* data);
};

// Convenience: run with a fresh recorder.
std::uint32_t unzip(const std::vector<std::string>& args);

} // namespace tarn_test
