// Dates in the reader's zone, stored names, extraction paths and entry attributes.
#include "cdscan.h"
#include "dostime.h"
#include "entry_info.h"
#include "extract_path.h"
#include "stored_name.h"
#include "utf8.h"

#include <ctime>
#include <gtest/gtest.h>
#include <tarn.h>

using namespace tarn;

namespace {

// Each test in this fixture runs with TZ set to New York, and the zone is unset afterwards so
// later tests see the default; tzset makes the C library re-read TZ both times.
class LocalZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("TZ", "America/New_York", 1);
        ::tzset();
    }
    void TearDown() override
    {
        ::unsetenv("TZ");
        ::tzset();
    }
};

// Packs the date into the high 16 bits (years since 1980 from bit 9, month from bit 5, day) and
// the time into the low 16 (hour from bit 11, minute from bit 5, seconds halved); dos(2024, 1, 1,
// 12, 0, 0) gives date 44<<9 | 1<<5 | 1 = 0x5821 and time 12<<11 = 0x6000.
std::uint32_t dos(int y, int mo, int d, int h, int mi, int s)
{
    return std::uint32_t((y - 1980) << 9 | mo << 5 | d) << 16 |
           std::uint32_t(h << 11 | mi << 5 | s / 2);
}

TEST_F(LocalZone, DosTimesAreLocalAndRoundUp)
{
    std::uint32_t summer = dos(2024, 7, 15, 12, 34, 58);
    // dos_to_unix takes the date half and the time half separately.
    std::int64_t t = dos_to_unix(summer >> 16, summer & 0xFFFF);
    EXPECT_EQ(t, 1721061298); // 16:34:58 UTC: New York is four hours behind in summer
    EXPECT_EQ(unix_to_dos(t), summer);
    // t - 1 ends in an odd second (…297), which cannot be stored in two-second steps and rounds up
    // to t, not down.
    EXPECT_EQ(unix_to_dos(t - 1), summer); // odd seconds round up
    // Times outside the DOS range clamp: Unix 0 is still 1969 in New York and gives the first DOS
    // time, 5000000000 lies past 2107 and gives the last.
    EXPECT_EQ(unix_to_dos(0), dos(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(unix_to_dos(std::int64_t(5000000000)), dos(2107, 12, 31, 23, 59, 58));
    // newer_than allows a two-second tolerance: three seconds newer counts, two do not.
    EXPECT_TRUE(newer_than(t + 3, t));
    EXPECT_FALSE(newer_than(t + 2, t));
}

// The conversions remember one offset per day; around daylight-saving changes (including
// half-hour ones and the skipped and repeated hours) and after TZ changes they must still say
// exactly what mktime and localtime_r say.
TEST(DosTimeZones, AgreeWithTheCLibraryAroundOffsetChanges)
{
    struct day
    {
        int y, mo, d;
    };
    const day days[] = {{2024, 3, 10}, {2024, 11, 3}, {2024, 3, 31}, {2024, 10, 27},
                        {2024, 4, 7},  {2024, 10, 6}, {2024, 7, 15}, {1980, 1, 1}};
    // New York comes twice so that, after other zones, any remembered offsets must be dropped when
    // TZ returns to it.
    for (const char* zone :
         {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "UTC", "America/New_York"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        for (const day& dd : days) {
            // Steps of 13 minutes sample every hour of the day, and seconds of 2 * (minute % 30)
            // stay even and within 0..58.
            for (int minute = 0; minute < 24 * 60; minute += 13) {
                std::uint32_t v =
                    dos(dd.y, dd.mo, dd.d, minute / 60, minute % 60, 2 * (minute % 30));
                std::tm tm{};
                tm.tm_year = dd.y - 1900;
                tm.tm_mon = dd.mo - 1;
                tm.tm_mday = dd.d;
                tm.tm_hour = minute / 60;
                tm.tm_min = minute % 60;
                tm.tm_sec = 2 * (minute % 30);
                // -1 leaves daylight saving to mktime, so skipped and repeated local hours are
                // expected to resolve exactly as the C library resolves them.
                tm.tm_isdst = -1;
                std::int64_t expected = std::mktime(&tm);
                ASSERT_EQ(dos_to_unix(v >> 16, v & 0xFFFF), expected)
                    << zone << " " << dd.y << "-" << dd.mo << "-" << dd.d << " minute " << minute;

                // expected is the whole-second value of an even DOS time, so one second later is
                // always odd and exercises the rounding.
                std::time_t t = static_cast<std::time_t>(expected + 1);
                std::tm local{};
                ASSERT_TRUE(localtime_r(&t, &local));
                // The wanted DOS value is the local time of t rounded up to even, which can spill
                // into the next minute, hour or day.
                std::int64_t rounded = static_cast<std::int64_t>(t) + (t & 1);
                std::time_t tr = static_cast<std::time_t>(rounded);
                ASSERT_TRUE(localtime_r(&tr, &local));
                std::uint32_t want = dos(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                         local.tm_hour, local.tm_min, local.tm_sec);
                ASSERT_EQ(unix_to_dos(t), want) << zone << " t=" << t;
            }
        }
    }
    ::unsetenv("TZ");
    ::tzset();
}

TEST(StoredNames, FlagUnicodePathAndCodePage437)
{
    // Without the UTF-8 flag, bytes that are not valid UTF-8 are read as code page 437, while
    // valid UTF-8 is kept as it is.
    EXPECT_EQ(decode_stored_name("\x84\x94\x81.txt", 0, std::nullopt), "äöü.txt");
    EXPECT_EQ(decode_stored_name("Grüße", 0, std::nullopt), "Grüße");
    EXPECT_EQ(decode_stored_name("Grüße", flag_utf8, std::nullopt), "Grüße");
    EXPECT_EQ(decode_stored_name("\x8e", flag_utf8, std::nullopt), "Ä"); // flag but not UTF-8
    // A Unicode path given separately replaces the stored name.
    EXPECT_EQ(decode_stored_name("X.TXT", 0, std::string("Ünicode.txt")), "Ünicode.txt");
    // Built from a C string the name ends at the NUL; with its length given, the embedded NUL
    // becomes '_'.
    EXPECT_EQ(decode_stored_name("a\0b", 0, std::nullopt), "a");
    EXPECT_EQ(decode_stored_name(std::string("a\0b", 3), 0, std::nullopt), "a_b");
    EXPECT_TRUE(needs_utf8_flag("é"));
    EXPECT_FALSE(needs_utf8_flag("plain"));

    std::string all;
    for (int b = 128; b < 256; ++b)
        all += static_cast<char>(b);
    // Each of the 128 high bytes must decode to exactly one code point.
    std::string text = decode_stored_name(all, 0, std::nullopt);
    std::vector<char32_t> cps = utf8::decode(text);
    ASSERT_EQ(cps.size(), 128u);
    EXPECT_EQ(cps[0xE1 - 128], U'ß');
    EXPECT_EQ(cps[0xFF - 128], U'\u00A0');
}

TEST(ExtractPaths, RefusedAndCleaned)
{
    struct row
    {
        const char* name;
        const char* path; // folders and leaf joined with '/'; nullptr: refused
    };
    const row rows[] = {
        {"a/b/c.txt", "a/b/c.txt"},
        {"dir\\sub\\f.txt", "dir/sub/f.txt"},
        {"./a//b/./c", "a/b/c"},
        {"folder/", "folder"},
        {"tab\there", "tab_here"},
        {"../x", nullptr},
        {"a/../../b", nullptr},
        {"a/..", nullptr},
        {"dir\\..\\..\\y", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share", nullptr},
        {"C:\\win\\x", nullptr},
        {"c:rel", nullptr},
        {"", nullptr},
        {"./", nullptr},
        {"..foo/bar..", "..foo/bar.."},
    };
    for (const row& r : rows) {
        // false keeps the folders; true, as below, drops them and keeps only the leaf.
        auto p = clean_extract_path(r.name, false);
        if (!r.path) {
            EXPECT_FALSE(p) << r.name;
            continue;
        }
        ASSERT_TRUE(p) << r.name;
        std::string joined;
        for (const std::string& f : p->folders)
            joined += f + "/";
        EXPECT_EQ(joined + p->leaf, r.path) << r.name;
    }
    auto junked = clean_extract_path("deep/down/file.txt", true);
    ASSERT_TRUE(junked);
    EXPECT_TRUE(junked->folders.empty());
    EXPECT_EQ(junked->leaf, "file.txt");
    // Junking folders does not rescue a name with "..": it is still refused.
    EXPECT_FALSE(clean_extract_path("../file.txt", true));
}

TEST(EntryInfo, AttributesTimesAndRatio)
{
    cd_entry unix_file;
    unix_file.name = "dir/.hidden";
    unix_file.version_made_by = 0x031E;
    unix_file.external_attributes = 0100444u << 16;
    // Made on Unix, a mode without write bits gives read-only and a leading dot gives hidden; the
    // DOS entry below passes its low attribute byte through and has no Unix permissions.
    EXPECT_EQ(entry_attributes(unix_file), unsigned(TARN_ATTR_READONLY | TARN_ATTR_HIDDEN));
    EXPECT_EQ(entry_unix_permissions(unix_file), 0444u);

    cd_entry dos_entry;
    dos_entry.name = "SYS.COM";
    dos_entry.external_attributes = 0x27;
    EXPECT_EQ(entry_attributes(dos_entry), 0x27u);
    EXPECT_FALSE(entry_unix_permissions(dos_entry));

    cd_entry folder;
    folder.name = "plain/";
    EXPECT_TRUE(entry_is_directory(folder));
    cd_entry link = unix_file;
    // 0120000 is the Unix symbolic-link file type.
    link.external_attributes = 0120777u << 16;
    EXPECT_TRUE(entry_is_symlink(link));
    EXPECT_FALSE(entry_is_symlink(dos_entry));

    cd_entry timed;
    timed.dos_date = 0x5821;
    timed.ntfs_mtime = 1600000000;
    EXPECT_EQ(entry_mtime(timed), 1600000000);
    timed.timestamp_mtime = 1700000000; // 0x5455 wins over NTFS
    EXPECT_EQ(entry_mtime(timed), 1700000000);

    // The ratio is the percentage saved, 0 when the size is zero or the data grew; the values near
    // 2^62 check that the percentage is taken without overflow.
    EXPECT_EQ(compression_ratio(0, 0), 0);
    EXPECT_EQ(compression_ratio(100, 120), 0);
    EXPECT_EQ(compression_ratio(1000, 250), 75);
    EXPECT_EQ(compression_ratio(std::uint64_t(1) << 62, std::uint64_t(1) << 61), 50);
}

} // namespace
