// Split sets (name.z01 ... name.zip) read with -!: every volume in place, volumes that are not
// in the folder asked for with message 110, and damaged or foreign volumes refused with a code.
#include "scratch.h"
#include "unzip_harness.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tarn_test;

namespace {

// A set written by Info-ZIP zip with 64 KiB volumes: two files that cross several volumes.
class split_set : public ::testing::Test
{
protected:
    void make(const std::string& zip_switches = "")
    {
        write_file(m_dir / "tree" / "noise.bin", noise(300000, 61));
        write_file(m_dir / "tree" / "text.txt", sample_text(200000, 62));
        fs::create_directories(m_dir / "set");
        ASSERT_EQ(run_shell("cd " + shell_quote((m_dir / "tree").string()) + " && zip -q -s 64k " +
                            zip_switches + " " + shell_quote(archive()) + " noise.bin text.txt"),
                  0);
        ASSERT_TRUE(fs::exists(volume(4)));
    }
    std::string archive() const { return (m_dir / "set" / "split.zip").string(); }
    fs::path volume(int number) const
    {
        return m_dir / "set" / ("split.z0" + std::to_string(number));
    }
    fs::path away(int number) const { return m_dir / ("away.z0" + std::to_string(number)); }
    bool extracted_whole(const fs::path& out) const
    {
        return read_file(out / "noise.bin") == read_file(m_dir / "tree" / "noise.bin") &&
               read_file(out / "text.txt") == read_file(m_dir / "tree" / "text.txt");
    }
    // The volume numbers asked for with message 110.
    static std::vector<int> asked(const unzip_call& call)
    {
        std::vector<int> out;
        for (const message& m : call.of(TARN_MSG_NEW_DISK))
            out.push_back(m.count);
        return out;
    }

    scratch_dir m_dir;
};

TEST_F(split_set, PeerSetsReadWithMultidiskOnly)
{
    struct variant
    {
        const char* zip_switches;
        const char* password;
    };
    for (variant v :
         {variant{"", ""}, variant{"-fz", ""}, variant{"-0", ""}, variant{"-P secret", "secret"}}) {
        SCOPED_TRACE(v.zip_switches);
        fs::remove_all(m_dir / "set");
        make(v.zip_switches);

        EXPECT_EQ(unzip({v.password, "-v", archive()}), 410u);
        EXPECT_EQ(unzip({v.password, "-t", archive()}), 410u);
        unzip_call list;
        EXPECT_EQ(list.run({v.password, "-!", "-v", archive()}), 0u);
        EXPECT_EQ(list.names(TARN_MSG_LISTING),
                  (std::vector<std::string>{"noise.bin", "text.txt"}));
        EXPECT_EQ(unzip({v.password, "-!", "-t", archive()}), 0u);
        fs::path out = m_dir / "out";
        fs::remove_all(out);
        ASSERT_EQ(unzip({v.password, "-!", "-o", archive(), "-d", out.string()}), 0u);
        EXPECT_TRUE(extracted_whole(out));
    }
}

// The volumes were carried away: each is asked for by its number, put back by the handler
// ("the disk was changed"), and the set extracts whole.
TEST_F(split_set, MissingVolumesAreAskedForByNumber)
{
    make();
    for (int n = 1; n <= 4; ++n)
        fs::rename(volume(n), away(n));
    unzip_call call;
    call.stop_when = [&](const message& m) {
        if (m.code == TARN_MSG_NEW_DISK) fs::rename(away(m.count), volume(m.count));
        return false;
    };
    fs::path out = m_dir / "out";
    ASSERT_EQ(call.run({"", "-!", archive(), "-d", out.string()}), 0u);
    EXPECT_EQ(asked(call), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(extracted_whole(out));

    // Without anybody to ask, a missing volume is no access.
    fs::remove(volume(2));
    EXPECT_EQ(unzip({"", "-!", "-t", archive()}), 400u);
}

// Answering 0 without putting the volume back asks again; 1 stops with nothing extracted.
TEST_F(split_set, CancelAtTheVolumeQuestionStops)
{
    make();
    fs::rename(volume(2), away(2));
    unzip_call call;
    int questions = 0;
    call.stop_when = [&](const message& m) {
        return m.code == TARN_MSG_NEW_DISK && ++questions == 3;
    };
    fs::path out = m_dir / "out";
    EXPECT_EQ(call.run({"", "-!", archive(), "-d", out.string()}), 190u);
    EXPECT_EQ(asked(call), (std::vector<int>{2, 2, 2}));
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
}

// A volume of another set in place of the second one (its size does not fit the entries that
// run across it) is not taken for it: it is asked for until the right one is put in place.
TEST_F(split_set, VolumeOfAnotherSetCountsAsMissing)
{
    make();
    write_file(m_dir / "other" / "a.bin", noise(300000, 9));
    ASSERT_EQ(run_shell("cd " + shell_quote((m_dir / "other").string()) +
                        " && zip -q -s 100k other.zip a.bin"),
              0);
    fs::rename(volume(2), away(2));
    fs::copy_file(m_dir / "other" / "other.z02", volume(2));
    unzip_call call;
    call.stop_when = [&](const message& m) {
        if (m.code == TARN_MSG_NEW_DISK && m.count == 2) {
            fs::remove(volume(2));
            fs::rename(away(2), volume(2));
        }
        return false;
    };
    EXPECT_EQ(call.run({"", "-!", "-t", archive()}), 0u);
    EXPECT_EQ(asked(call), (std::vector<int>{2}));
}

// Damaged sets end with a code; a question they raise is answered with a stop.
TEST_F(split_set, DamagedSetsGiveCodes)
{
    make();
    const std::string original = read_file(archive());
    const std::size_t eocd = original.rfind(std::string("PK\x05\x06", 4));
    const std::size_t central = original.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(eocd, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    auto patched = [&](std::size_t at, std::initializer_list<unsigned char> bytes) {
        std::string s = original;
        for (unsigned char b : bytes)
            s[at++] = static_cast<char>(b);
        return s;
    };
    struct damage
    {
        const char* what;
        std::function<void()> apply;
        std::uint32_t code;
    };
    const std::string z03 = read_file(volume(3));
    std::vector<damage> cases = {
        {"a record on a disk past the last",
         [&] {
             write_file(archive(), patched(central + 34, {40, 0}));
         },
         110},
        {"the directory past the last volume",
         [&] {
             write_file(archive(), patched(eocd + 16, {0xF0, 0xFF, 0xFF, 0x0F}));
         },
         110},
        {"the directory on a disk past the last",
         [&] {
             write_file(archive(), patched(eocd + 6, {9, 0}));
         },
         110},
        {"more volumes declared than there are",
         [&] {
             write_file(archive(), patched(eocd + 4, {0x30, 0}));
         },
         190},
        {"a truncated middle volume", [&] { write_file(volume(3), z03.substr(0, 1000)); }, 190},
        {"a truncated last volume",
         [&] { write_file(archive(), original.substr(0, original.size() - 30)); }, 110},
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        write_file(archive(), original);
        write_file(volume(3), z03);
        d.apply();
        for (const char* operation : {"-v", "-t"}) {
            unzip_call call;
            call.stop_when = [](const message& m) { return m.code == TARN_MSG_NEW_DISK; };
            std::uint32_t code = call.run({"", "-!", operation, archive()});
            // Listing reads the directory alone: a damaged volume it does not hold is no harm.
            if (std::string(operation) == "-v" &&
                std::string(d.what).find("middle") != std::string::npos)
                EXPECT_TRUE(code == 0u || code == d.code) << code;
            else
                EXPECT_EQ(code, d.code) << operation;
        }
    }
}

} // namespace
