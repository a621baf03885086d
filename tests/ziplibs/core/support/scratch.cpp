/*
 * Provides the test helpers: a private temporary folder that deletes itself, whole-file reads and
 * writes, and setting and reading modification times without following links. It also runs shell
 * commands and single-quotes their arguments, and makes reproducible text and random bytes from a
 * seed. scratch_dir owns its folder for its whole life; file paths come from joining names onto
 * it.
 */
#include "scratch.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarn_test {

scratch_dir::scratch_dir()
{
    const char* base_env = std::getenv("WINTARN_TEST_TMP");
    // WINTARN_TEST_TMP, when set and not empty, overrides the system temporary folder as the
    // parent.
    fs::path base = base_env && *base_env ? fs::path(base_env) : fs::temp_directory_path();
    fs::create_directories(base);
    std::string tmpl = (base / "tarn-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so tmpl becomes the
    // real path.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    m_path = tmpl;
}

scratch_dir::~scratch_dir()
{
    std::error_code ec;
    // Folders made read-only by a test would stop the removal.
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The error_code overloads keep the destructor from throwing when removal fails.
    fs::remove_all(m_path, ec);
}

void write_file(const fs::path& p, const std::string& content)
{
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void set_mtime(const fs::path& p, std::int64_t t)
{
    struct timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself, and mtime_of reads with lstat for the
    // same reason.
    if (::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("utimensat " + p.string());
}

std::int64_t mtime_of(const fs::path& p)
{
    struct stat st
    {
    };
    if (::lstat(p.c_str(), &st) != 0) throw std::runtime_error("lstat " + p.string());
    return st.st_mtim.tv_sec;
}

int run_shell(const std::string& command)
{
    int status = std::system(command.c_str());
    // -1 covers both a shell that could not start and a command that ended by a signal rather than
    // an exit.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string shell_quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        // Each quote closes the quoted run, adds an escaped quote and reopens the run: it's
        // becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string sample_text(std::size_t n, std::uint32_t seed)
{
    // The ten words match the "% 10" below.
    static const char* words[] = {"archive ", "entry ", "zip ",  "folder ", "deflate ",
                                  "tarn ",    "\n",     "data ", "0123 ",   "name "};
    std::mt19937 rng(seed);
    std::string out;
    out.reserve(n + 16);
    while (out.size() < n)
        out += words[rng() % 10];
    // The last word can overshoot n, so the text is cut back to exactly n bytes.
    out.resize(n);
    return out;
}

std::string noise(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng() & 0xFF);
    return out;
}

} // namespace tarn_test
