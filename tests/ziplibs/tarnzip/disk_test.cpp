// What adding meets on a real disk: links, hard links, loops, special and unreadable files, odd
// names; judged against Info-ZIP zip on the same tree and by the peers' tests.
#include "zip_test_fixture.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarn_test {

namespace {

std::set<std::string> lines_of(const std::string& text)
{
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.insert(line);
    return out;
}

// As root, permission bits do not stop reading: the programs then run as nobody.
std::string as_reader()
{
    return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

// The paths our program said it skipped ("  skipping: PATH  (why)").
std::set<std::string> skipped_paths(const std::string& output)
{
    std::set<std::string> out;
    std::istringstream in(output);
    const std::string mark = "  skipping: ";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, mark.size(), mark) != 0) continue;
        std::string rest = line.substr(mark.size());
        out.insert(rest.substr(0, rest.rfind("  (")));
    }
    return out;
}

bool at_or_below(const std::string& name, const std::set<std::string>& paths)
{
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
        return name == p || name == p + "/" || name.compare(0, p.size() + 1, p + "/") == 0;
    });
}

} // namespace

using tarnzip_disk = zip_test;

TEST_F(tarnzip_disk, ATreeComesOutAsZipStoresItWithEveryDifferenceReported)
{
    fs::permissions(dir(), fs::perms::all);
    put("t/file.txt", sample_text(30000, 1));
    put("t/empty.txt", "");
    put("t/with blank.txt", "blank");
    put("t/latin\xe9-name.txt", "not utf-8");
    put("t/.hidden", "hidden");
    put("t/dir/inner.txt", sample_text(5000, 2));
    put("t/loopy/inner/f.txt", "in the loop");
    put("t/unreadable.txt", "secret");
    put("t/locked/s.txt", "s");
    fs::create_directories("t/emptydir");
    fs::create_symlink("file.txt", "t/link-to-file");
    fs::create_symlink("dir", "t/link-to-dir");
    fs::create_symlink("nowhere", "t/dangling");
    fs::create_symlink("..", "t/loopy/inner/back");
    fs::create_hard_link("t/file.txt", "t/hard-second");
    ASSERT_EQ(::mkfifo("t/fifo", 0644), 0);
    ASSERT_EQ(run_shell("chmod -R a+rwX t && chmod 000 t/unreadable.txt t/locked"), 0);

    const std::string reader = as_reader();
    // zip ends with 18 for the files it could not read.
    ASSERT_EQ(run_shell(reader + "zip -r -q z.zip t >/dev/null 2>&1"), 18);
    ASSERT_EQ(
        run_shell(reader + shell_quote(TARNZIP_PROGRAM) + " -r -D -S k.zip t > ours.txt 2>&1"), 4);
    const std::string output = read_file("ours.txt");

    // Every path we passed over was reported, and nothing else was.
    const std::set<std::string> skipped = skipped_paths(output);
    EXPECT_EQ(skipped, (std::set<std::string>{"t/dangling", "t/fifo", "t/locked",
                                              "t/loopy/inner/back", "t/unreadable.txt"}))
        << output;

    // The same names as zip, but for what lies at or below a reported path (zip follows the
    // loop until its names grow too long; the rest it leaves out too, with a warning).
    const std::set<std::string> theirs = lines_of(listing("z.zip"));
    const std::set<std::string> ours = lines_of(listing("k.zip"));
    for (const std::string& n : ours)
        EXPECT_TRUE(theirs.count(n)) << "only ours: " << n;
    for (const std::string& n : theirs)
        if (!ours.count(n)) {
            EXPECT_TRUE(at_or_below(n, skipped)) << "only zip's: " << n;
        }
    EXPECT_TRUE(ours.count("t/link-to-file"));
    EXPECT_TRUE(ours.count("t/link-to-dir/inner.txt"));
    EXPECT_TRUE(ours.count("t/hard-second"));
    EXPECT_TRUE(ours.count("t/emptydir/"));

    EXPECT_TRUE(unzip_tests("k.zip"));
    EXPECT_TRUE(sevenzip_tests("k.zip"));
    EXPECT_TRUE(python_tests("k.zip"));

    // Extracted by unzip, both hold the same files with the same bytes.
    ASSERT_EQ(run_shell("unzip -qq z.zip -d x-zip && unzip -qq k.zip -d x-ours"), 0);
    fs::remove_all("x-zip/t/loopy/inner/back");
    EXPECT_EQ(run_shell("diff -r x-zip x-ours"), 0);
}

TEST_F(tarnzip_disk, WhatCannotBeStoredIsReportedAndTheRestIsAdded)
{
    put("s/ok.txt", "ok");
    // A socket, and a path longer than the system takes (made a folder at a time).
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "s/socket");
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
    const std::string part(200, 'd');
    std::string deep = "s/deep";
    fs::create_directories(deep);
    int at = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 25; ++level) {
        ASSERT_EQ(::mkdirat(at, part.c_str(), 0755), 0);
        int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        at = next;
        if (level < 19) deep += "/" + part;
    }
    ::close(at);

    zip_call call;
    EXPECT_EQ(zip({"-r", "s.zip", "s", "/dev/null"}, &call), 40u);
    auto skips = call.skips();
    std::sort(skips.begin(), skips.end());
    ASSERT_EQ(skips.size(), 3u);
    EXPECT_EQ(skips[0], (std::pair<std::string, int>{"/dev/null", 4}));
    EXPECT_EQ(skips[1].first.compare(0, deep.size(), deep), 0); // too long
    EXPECT_EQ(skips[1].second, 4);
    EXPECT_EQ(skips[2], (std::pair<std::string, int>{"s/socket", 4}));
    EXPECT_EQ(listing("s.zip"), "s/ok.txt\n");
    run_shell("rm -rf s"); // removes what is too deep for std::filesystem
}

TEST_F(tarnzip_disk, GivenPathsAreMadeLexicalAndAddedOnce)
{
    put("a/x", "x");
    put("b/f", "f");
    put("b/g", "g");
    // "a/../b/f" is b/f; b/f named again, through "./", and met by the walk of b: one entry.
    ASSERT_EQ(zip({"-r", "n.zip", "a/../b/f", "./b/f", "b", "b//g"}), 0u);
    EXPECT_EQ(listing("n.zip"), "b/f\nb/g\n");
}

TEST_F(tarnzip_disk, FilesAreReadToTheirEnd)
{
    // Files under /proc report no size and have contents.
    std::ifstream in("/proc/version");
    std::string version((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(version.empty());
    ASSERT_EQ(zip({"-j", "p.zip", "/proc/version"}), 0u);
    EXPECT_EQ(entry_text("p.zip", "version"), version);
    EXPECT_TRUE(unzip_tests("p.zip"));
}

TEST_F(tarnzip_disk, MoveTakesAwayOnlyWhatItStoredAndWhatThatEmptied)
{
    put("m/a.txt", "a");
    put("m/sub/b.txt", "b");
    fs::create_directories("m/never-stored");
    fs::create_directories("m/deep/empty");
    ASSERT_EQ(zip({"-m", "-r", "m.zip", "m"}), 0u);
    EXPECT_EQ(lines_of(listing("m.zip")), (std::set<std::string>{"m/a.txt", "m/sub/b.txt"}));
    EXPECT_FALSE(fs::exists("m/sub"));         // emptied by the move
    EXPECT_TRUE(fs::exists("m/never-stored")); // empty before: not ours to remove
    EXPECT_TRUE(fs::exists("m/deep/empty"));
}

} // namespace tarn_test
