// Our central-directory scan on crafted archives: offsets, prefixes, splits, overlaps, extras.
#include "cdscan.h"
#include "extra_fields.h"
#include "scratch.h"
#include "zip_builder.h"

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace tarn;
using namespace tarn_test;

namespace {

// Writes the bytes to a fresh file and scans them through a descriptor. The descriptor is closed
// before the scratch folder is removed.
scan_status scan(const std::string& bytes, cd_archive& out)
{
    scratch_dir dir;
    write_file(dir / "a.zip", bytes);
    int fd = ::open((dir / "a.zip").c_str(), O_RDONLY);
    scan_status s = scan_archive(fd, out);
    ::close(fd);
    return s;
}

// Other crafted_entry fields keep their defaults, so the entry is stored, has a single name and
// sits on disk 0.
crafted_entry entry(std::string name, std::string content)
{
    crafted_entry e;
    e.name = std::move(name);
    e.content = std::move(content);
    return e;
}

TEST(CentralDirectoryScan, OffsetsAndDataRanges)
{
    crafted_archive a;
    a.entries = {entry("one.txt", "first"), entry("two.txt", std::string(1000, 'x'))};
    a.entries[1].deflate = true;
    a.comment = "hello";
    cd_archive out;
    ASSERT_EQ(scan(build_zip(a), out), scan_status::ok);
    ASSERT_EQ(out.entries.size(), 2u);
    EXPECT_EQ(out.prefix, 0u);
    EXPECT_EQ(out.raw_comment, "hello");
    EXPECT_EQ(out.entries[0].local_offset, 0u);
    // A local header is 30 fixed bytes plus the name: 30 + 7 for "one.txt". The second header
    // follows the 5 bytes of "first", because entry 0 is stored.
    EXPECT_EQ(out.entries[0].data_offset, 30u + 7);
    EXPECT_EQ(out.entries[1].local_offset, 30u + 7 + 5);
    // Method 8 is deflate, and size is the uncompressed 1000 bytes, not the deflated length.
    EXPECT_EQ(out.entries[1].method, 8);
    EXPECT_EQ(out.entries[1].size, 1000u);
    EXPECT_TRUE(out.entries[0].local_ok && out.entries[1].local_ok);
    EXPECT_FALSE(out.entries[0].overlaps || out.entries[1].overlaps);
}

TEST(CentralDirectoryScan, PrefixBeforeTheArchiveIsFound)
{
    crafted_archive a;
    a.entries = {entry("f.txt", "data")};
    a.prefix = std::string(777, 'S');
    cd_archive out;
    ASSERT_EQ(scan(build_zip(a), out), scan_status::ok);
    // build_zip counts offsets from the end of the 777-byte prefix. The scan therefore has to find
    // the prefix length and add it to every recorded offset.
    EXPECT_EQ(out.prefix, 777u);
    EXPECT_EQ(out.entries[0].local_offset, 777u);
    EXPECT_TRUE(out.entries[0].local_ok);
}

TEST(CentralDirectoryScan, OverlapsAreMarkedOnEveryParty)
{
    crafted_archive a;
    a.entries = {entry("a", "shared data"), entry("b", "own"), entry("c", "")};
    // Entry "c" gets no local header of its own; its central record points at entry 0's data, so
    // both 0 and 2 must be flagged.
    a.entries[2].same_data_as = 0;
    cd_archive out;
    ASSERT_EQ(scan(build_zip(a), out), scan_status::ok);
    EXPECT_TRUE(out.entries[0].overlaps);
    EXPECT_FALSE(out.entries[1].overlaps);
    EXPECT_TRUE(out.entries[2].overlaps);
}

TEST(CentralDirectoryScan, DamageAndSplits)
{
    crafted_archive a;
    a.entries = {entry("f.txt", "data")};
    std::string good = build_zip(a);
    cd_archive out;
    EXPECT_EQ(scan(good + "trailing garbage", out), scan_status::ok);
    // Cutting one byte off the end breaks the end record, so no directory is found; trailing bytes
    // after a whole archive are tolerated.
    EXPECT_EQ(scan(good.substr(0, good.size() - 1), out), scan_status::not_zip);
    EXPECT_EQ(scan("", out), scan_status::not_zip);

    crafted_archive split = a;
    split.eocd_disk = 3;
    // Both the end record's disk numbers and a single entry's start disk are enough to report a
    // split archive.
    EXPECT_EQ(scan(build_zip(split), out), scan_status::split);
    crafted_archive on_other_disk = a;
    on_other_disk.entries[0].disk = 1;
    EXPECT_EQ(scan(build_zip(on_other_disk), out), scan_status::split);

    // A central record pointing past the directory: the entry has no usable local header.
    std::string bad = good;
    // With one entry, the last central header signature is its record. Byte 42 of that record is
    // the low byte of the local header offset.
    std::size_t cd = bad.rfind(std::string("PK\x01\x02", 4));
    // The local header plus "f.txt" plus "data" take 39 bytes. Offset 0x40, which is 64, therefore
    // lands inside the central directory, where no local header starts.
    bad[cd + 42] = '\x40';
    ASSERT_EQ(scan(bad, out), scan_status::ok);
    EXPECT_FALSE(out.entries[0].local_ok);

    // The last name holds the ZIP64 locator's signature just where a locator would sit: with no
    // ZIP64 record behind it, the archive is an ordinary one (and neither split nor damaged).
    crafted_archive look_alike;
    // The name is 22 bytes: "d/" and then 20 bytes starting with the locator signature. Because
    // the extra field and comment are empty, those 20 bytes end right where the end record begins,
    // the place a 20-byte ZIP64 locator would occupy.
    look_alike.entries = {entry(std::string("d/PK\x06\x07", 6) + "0123456789abcdef", "data")};
    ASSERT_EQ(scan(build_zip(look_alike), out), scan_status::ok);
    ASSERT_EQ(out.entries.size(), 1u);
    EXPECT_FALSE(out.zip64);
}

TEST(ExtraFields, ParsedAndBounded)
{
    std::string zip64;
    // Appends v in little-endian order, one byte per step.
    auto put = [](std::string& s, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(zip64, 0x0001, 2);
    // The ZIP64 block holds 16 bytes, room for exactly two 8-byte values.
    put(zip64, 16, 2);
    put(zip64, 5000000000ull, 8);
    put(zip64, 7000000000ull, 8);
    std::string aes;
    put(aes, 0x9901, 2);
    // Seven data bytes follow: version 2, the two-letter vendor tag, strength 3 and method 8,
    // matching the expectations below.
    put(aes, 7, 2);
    aes += std::string("\x02\x00"
                       "AE"
                       "\x03\x08\x00",
                       7);
    std::string unicode;
    put(unicode, 0x7075, 2);
    std::string uname = "Ünïcode";
    // The data is a version byte, a 4-byte CRC of the raw name and the UTF-8 name, hence 5 plus
    // the name length.
    put(unicode, 5 + uname.size(), 2);
    unicode += '\x01';
    put(unicode, crc_of("raw"), 4);
    unicode += uname;
    std::string all = zip64 + ut_extra(1700000000) + ntfs_extra(1600000000) + aes + unicode;
    auto bytes = [](const std::string& s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    std::string raw = "raw";
    // The flags say which ZIP64 values the block carries, in order. Here they are size and offset,
    // so the two 8-byte values land there and compressed_size stays empty. The Unicode name is
    // taken because its CRC matches "raw".
    extra_values v = parse_extra_fields(bytes(all), {true, false, true, false}, bytes(raw));
    EXPECT_EQ(v.size, 5000000000ull);
    EXPECT_FALSE(v.compressed_size);
    EXPECT_EQ(v.offset, 7000000000ull);
    EXPECT_EQ(v.timestamp_mtime, 1700000000);
    EXPECT_EQ(v.ntfs_mtime, 1600000000);
    EXPECT_TRUE(v.aes);
    EXPECT_EQ(v.aes_version, 2);
    EXPECT_EQ(v.aes_strength, 3);
    EXPECT_EQ(v.aes_method, 8);
    EXPECT_EQ(v.unicode_path, uname);

    std::string other = "other";
    // The same Unicode block paired with a different raw name fails the CRC check and yields no
    // path.
    EXPECT_FALSE(parse_extra_fields(bytes(unicode), {}, bytes(other)).unicode_path);
    // A block claiming more bytes than there are ends the walk without reading past it.
    std::string cut = ut_extra(1700000000) + zip64.substr(0, 10);
    extra_values c = parse_extra_fields(bytes(cut), {true, true, true, true}, bytes(raw));
    EXPECT_EQ(c.timestamp_mtime, 1700000000);
    EXPECT_FALSE(c.size);
}

} // namespace
