// Archives beyond the 16- and 32-bit limits: more than 65,535 entries and one entry over 4 GiB
// (a sparse file, so the test costs little disk). Labelled "slow" for CTest.
#include "scratch.h"
#include "unzip_harness.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarn_test;

namespace {

TEST(LargeArchives, MoreThan65535EntriesUseZip64)
{
    scratch_dir dir;
    // 70 folders of 1000 files each push the entry count past the 16-bit limit of 65,535.
    constexpr int count = 70000;
    for (int folder = 0; folder < 70; ++folder) {
        fs::path f = dir / "tree" / ("f" + std::to_string(folder));
        fs::create_directories(f);
        for (int i = 0; i < count / 70; ++i) {
            // Names are folder * 1000 + i, so they are unique across folders. Folder 12, file 345
            // is named "12345", and each file holds its own name as content.
            std::string name = std::to_string(folder * 1000 + i);
            write_file(f / name, name);
        }
    }
    std::string archive = (dir / "many.zip").string();
    ASSERT_EQ(run_shell("cd " + shell_quote((dir / "tree").string()) + " && zip -q -r -0 " +
                        shell_quote(archive) + " ."),
              0);

    unzip_call list;
    ASSERT_EQ(list.run({"", "-v", archive}), 0u);
    // The expected count adds 70 because the recursive zip also stores an entry for each f<n>/
    // folder.
    EXPECT_EQ(list.of(TARN_MSG_COUNT).at(0).count, count + 70);

    EXPECT_EQ(unzip({"", "-t", archive}), 0u);
    fs::path out = dir / "out";
    ASSERT_EQ(unzip({"", archive, "-d", out.string()}), 0u);
    // Probes cover the first file, a middle one and the last one. For 12345 the name is 345 + 12 *
    // 1000 = "12345" in folder f12; for 69999 it is f69/69999.
    for (int probe : {0, 12345, 69999}) {
        std::string name = std::to_string(probe % 1000 + probe / 1000 * 1000);
        fs::path p = out / ("f" + std::to_string(probe / 1000)) / name;
        EXPECT_EQ(read_file(p), name);
    }
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out))
        files += e.is_regular_file();
    // Only regular files are counted, so the 70 directories do not add to the total.
    EXPECT_EQ(files, static_cast<std::size_t>(count));
}

// The data extents of a file (SEEK_DATA / SEEK_HOLE); everything else reads as zeros.
std::vector<std::pair<off_t, off_t>> data_extents(int fd)
{
    std::vector<std::pair<off_t, off_t>> out;
    // Extents are collected from offset 0 up to the file size.
    off_t end = ::lseek(fd, 0, SEEK_END);
    for (off_t pos = 0; pos < end;) {
        // Past the last data region SEEK_DATA fails, so the loop ends there. A trailing hole adds
        // no extent.
        off_t data = ::lseek(fd, pos, SEEK_DATA);
        if (data < 0) break;
        // The returned extent is half-open: data up to, but not including, hole.
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        out.emplace_back(data, hole);
        pos = hole;
    }
    return out;
}

// Compares two (sparse) files byte for byte, reading only where either holds data.
bool same_bytes(const fs::path& a, const fs::path& b)
{
    // Files of different sizes differ outright, and neither is read.
    if (fs::file_size(a) != fs::file_size(b)) return false;
    int fa = ::open(a.c_str(), O_RDONLY), fb = ::open(b.c_str(), O_RDONLY);
    auto ranges = data_extents(fa);
    auto more = data_extents(fb);
    // Both files' extents are merged, so data present in only one file is still read from both.
    // Overlapping ranges are simply compared twice.
    ranges.insert(ranges.end(), more.begin(), more.end());
    std::vector<char> ba(1 << 20), bb(1 << 20);
    // If either open failed, same starts false and no range is read.
    bool same = fa >= 0 && fb >= 0;
    for (auto [start, end] : ranges) {
        for (off_t pos = start; same && pos < end;) {
            // Reads in chunks of at most 1 MiB. A short read or any differing byte sets same to
            // false, which stops the inner loop.
            std::size_t n = static_cast<std::size_t>(std::min<off_t>(end - pos, 1 << 20));
            same = ::pread(fa, ba.data(), n, pos) == static_cast<ssize_t>(n) &&
                   ::pread(fb, bb.data(), n, pos) == static_cast<ssize_t>(n) &&
                   std::memcmp(ba.data(), bb.data(), n) == 0;
            pos += static_cast<off_t>(n);
        }
    }
    ::close(fa);
    ::close(fb);
    return same;
}

TEST(LargeArchives, SparseEntryOverFourGiB)
{
    scratch_dir dir;
    // 4 GiB plus 123,457 bytes is 4,295,090,753 bytes, more than a 32-bit size field can hold.
    constexpr std::uint64_t size = (4ull << 30) + 123457;
    fs::path big = dir / "tree" / "big.img";
    fs::create_directories(big.parent_path());
    {
        int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate sets the full length without writing data, so most of the file is a hole.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        std::string head = noise(100000, 41), middle = noise(70000, 42), tail = "the end";
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        // The middle block starts 1000 bytes below 2^32 and runs 70,000 bytes, so it crosses the 4
        // GiB boundary.
        ASSERT_EQ(::pwrite(fd, middle.data(), middle.size(), static_cast<off_t>(1ull << 32) - 1000),
                  static_cast<ssize_t>(middle.size()));
        // The tail ends exactly at the last byte, so the file's final bytes are data, not a hole.
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
                  static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    set_mtime(big, 1700000002);
    std::string archive = (dir / "big.zip").string();
    ASSERT_EQ(run_shell("cd " + shell_quote((dir / "tree").string()) +
                        " && 7zz a -bd -tzip -mx=1 " + shell_quote(archive) +
                        " big.img >/dev/null"),
              0);

    unzip_call list;
    ASSERT_EQ(list.run({"", "-v", archive}), 0u);
    ASSERT_EQ(list.of(TARN_MSG_LISTING).size(), 1u);
    // The listed size must be the full 64-bit value.
    EXPECT_EQ(list.of(TARN_MSG_LISTING)[0].size, size);

    unzip_call test;
    EXPECT_EQ(test.run({"", "-t", archive}), 0u);
    // Testing must emit more than 100 STATUS messages, and the last one must report the whole
    // 64-bit size as processed.
    EXPECT_GT(test.of(TARN_MSG_STATUS).size(), 100u); // streamed with progress
    EXPECT_EQ(test.of(TARN_MSG_STATUS).back().processed, size);

    fs::path out = dir / "out";
    ASSERT_EQ(unzip({"", archive, "-d", out.string()}), 0u);
    EXPECT_EQ(fs::file_size(out / "big.img"), size);
    EXPECT_EQ(mtime_of(out / "big.img"), 1700000002);
    // Beyond size and time, the extracted file is compared with the source over both files' data
    // extents.
    EXPECT_TRUE(same_bytes(big, out / "big.img"));
}

} // namespace
