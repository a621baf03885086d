// A scratch folder the test works in (the current folder, so stored names are short and
// relative), and the peers that judge what tarnzip wrote.
#pragma once

#include "scratch.h"
#include "zip_harness.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tarn_test {

// write_file for paths relative to the current folder.
inline void put(const std::filesystem::path& p, const std::string& content)
{
    write_file(std::filesystem::absolute(p), content);
}

class zip_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path());
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    std::filesystem::path dir() const { return m_dir.path(); }

    // The tarnzip entry with the password first, as the engine calls it.
    std::uint32_t zip(std::vector<std::string> args, zip_call* call = nullptr,
                      const std::string& password = "")
    {
        args.insert(args.begin(), password);
        zip_call local;
        return (call ? *call : local).run(args);
    }

    static bool unzip_tests(const std::string& archive, const std::string& password = "")
    {
        std::string p = password.empty() ? "" : " -P " + shell_quote(password);
        return run_shell("unzip -tqq" + p + " " + shell_quote(archive) + " >/dev/null 2>&1") == 0;
    }
    static bool sevenzip_tests(const std::string& archive, const std::string& password = "")
    {
        std::string p = password.empty() ? "" : " -p" + shell_quote(password);
        return run_shell("7zz t" + p + " " + shell_quote(archive) + " >/dev/null 2>&1") == 0;
    }
    // Python's zipfile module reads every entry and checks its CRC.
    static bool python_tests(const std::string& archive)
    {
        return run_shell("out=$(python3 -m zipfile -t " + shell_quote(archive) +
                         " 2>&1) && ! printf '%s' \"$out\" | grep -q corrupted") == 0;
    }
    // The stored names, in central-directory order, as unzip lists them.
    static std::string listing(const std::string& archive)
    {
        std::string out = (std::filesystem::current_path() / ".listing").string();
        run_shell("unzip -Z1 " + shell_quote(archive) + " > " + shell_quote(out) + " 2>/dev/null");
        std::string text = read_file(out);
        std::filesystem::remove(out);
        return text;
    }
    static std::string entry_text(const std::string& archive, const std::string& name,
                                  const std::string& password = "")
    {
        std::string out = (std::filesystem::current_path() / ".entry").string();
        std::string p = password.empty() ? "" : " -P " + shell_quote(password);
        run_shell("unzip -p" + p + " " + shell_quote(archive) + " " + shell_quote(name) + " > " +
                  shell_quote(out));
        std::string text = read_file(out);
        std::filesystem::remove(out);
        return text;
    }

private:
    scratch_dir m_dir;
    std::filesystem::path m_previous;
};

} // namespace tarn_test
