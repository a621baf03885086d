// Sizes and offsets of exactly 0xFFFFFFFF: the field then says "see the ZIP64 field", so the
// value must be there. Judged by Python's zipfile (strict about ZIP64 fields), unzip and 7-Zip.
#include "byte_reader.h"
#include "end_records.h"
#include "zip_test_fixture.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace tarn_test {

namespace {

constexpr std::uint64_t limit = 0xFFFFFFFFull;

// CRC-32 of n zero bytes, without reading them: doubling with crc32_combine.
std::uint32_t crc_of_zeros(std::uint64_t n)
{
    const std::uint8_t zero = 0;
    uLong block = crc32(0, &zero, 1), result = 0;
    for (std::uint64_t length = 1; n; length *= 2, n >>= 1) {
        if (n & 1) result = crc32_combine64(result, block, static_cast<z_off64_t>(length));
        block = crc32_combine64(block, block, static_cast<z_off64_t>(length));
    }
    return static_cast<std::uint32_t>(result);
}

// An archive with one stored entry of zeros that ends exactly at offset 0xFFFFFFFF, written
// sparse (no 4 GiB on the disk): the next entry added starts at the limit.
void write_archive_ending_at_limit(const std::string& path)
{
    const std::string name = "pad";
    const std::uint64_t data = limit - 30 - name.size();
    const std::uint32_t crc = crc_of_zeros(data);
    std::uint8_t local[30] = {};
    tarn::store_le32(local, 0x04034b50);
    tarn::store_le16(local + 4, 20);
    tarn::store_le32(local + 14, crc);
    tarn::store_le32(local + 18, static_cast<std::uint32_t>(data));
    tarn::store_le32(local + 22, static_cast<std::uint32_t>(data));
    tarn::store_le16(local + 26, static_cast<std::uint16_t>(name.size()));
    std::uint8_t central[46] = {};
    tarn::store_le32(central, 0x02014b50);
    tarn::store_le16(central + 4, 0x031e);
    tarn::store_le16(central + 6, 20);
    std::copy(local + 14, local + 26, central + 16);
    tarn::store_le16(central + 28, static_cast<std::uint16_t>(name.size()));
    tarn::store_le32(central + 38, 0100644u << 16);
    std::string directory(reinterpret_cast<const char*>(central), 46);
    directory += name;
    std::string tail = directory + tarn::end_records(1, limit, directory.size(), "");

    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string head(reinterpret_cast<const char*>(local), 30);
    head += name;
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(limit)),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

bool python_lists(const std::string& archive)
{
    return run_shell("python3 -m zipfile -l " + shell_quote(archive) + " >/dev/null 2>&1") == 0;
}

// The small entry after the big one, tested alone (testing the 4 GiB entry would take long).
bool peers_test_entry(const std::string& archive, const std::string& name)
{
    std::string a = shell_quote(archive), n = shell_quote(name);
    return run_shell("unzip -tqq " + a + " " + n + " >/dev/null 2>&1") == 0 &&
           run_shell("7zz t " + a + " " + n + " >/dev/null 2>&1") == 0;
}

} // namespace

using tarnzip_zip64 = zip_test;

TEST_F(tarnzip_zip64, AnEntryStartingAtTheLimitGetsItsOffsetInTheZip64Field)
{
    write_archive_ending_at_limit("k.zip");
    ASSERT_TRUE(python_lists("k.zip"));
    put("next.txt", sample_text(5000, 1));
    ASSERT_EQ(zip({"k.zip", "next.txt"}), 0u);
    EXPECT_EQ(listing("k.zip"), "pad\nnext.txt\n");
    EXPECT_TRUE(python_lists("k.zip"));
    EXPECT_TRUE(peers_test_entry("k.zip", "next.txt"));
    EXPECT_EQ(entry_text("k.zip", "next.txt"), read_file("next.txt"));
}

TEST_F(tarnzip_zip64, AFileOfExactlyTheLimitGetsItsSizeInTheZip64Field)
{
    int fd = ::open("big", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(limit)), 0); // sparse zeros
    ::close(fd);
    put("small.txt", "after the big one");
    ASSERT_EQ(zip({"-1", "b.zip", "big", "small.txt"}), 0u);
    EXPECT_TRUE(python_lists("b.zip"));
    EXPECT_TRUE(peers_test_entry("b.zip", "small.txt"));
    EXPECT_EQ(run_shell("unzip -l b.zip | grep -q '^ *4294967295 '"), 0);
}

} // namespace tarn_test
