// Test scaffolding: a private folder removed afterwards, file helpers and running the peer tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarn_test {

class scratch_dir
{
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void write_file(const std::filesystem::path& p, const std::string& content);
std::string read_file(const std::filesystem::path& p);
void set_mtime(const std::filesystem::path& p, std::int64_t t);
std::int64_t mtime_of(const std::filesystem::path& p);

// Runs a shell command; returns its exit status (-1 when it could not run).
int run_shell(const std::string& command);
std::string shell_quote(const std::string& s);

// A deterministic pseudo-random text of n bytes that compresses a little.
std::string sample_text(std::size_t n, std::uint32_t seed);
// Pseudo-random bytes that do not compress.
std::string noise(std::size_t n, std::uint32_t seed);

} // namespace tarn_test
