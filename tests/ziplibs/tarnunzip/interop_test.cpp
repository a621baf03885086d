// Archives written by the peers (Info-ZIP zip, 7-Zip) are listed, tested and extracted byte for
// byte with their modification times, in every method and encryption both tools write.
#include "scratch.h"
#include "unzip_harness.h"

#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace tarn_test;

namespace {

// Every fixture time below is this base plus an even offset, so each one stays on a two-second
// boundary.
constexpr std::int64_t base_time = 1700000000; // even seconds: DOS times hold them exactly

struct fixture_file
{
    std::string name;
    std::string content;
    std::int64_t mtime;
};

// The list is built once and shared: make_tree writes it to disk, and every test checks listing,
// testing and extraction against the same names, contents and times. big.txt is 3 << 20 =
// 3,145,728 bytes.
const std::vector<fixture_file>& fixture_files()
{
    static const std::vector<fixture_file> files = {
        {"docs/readme.txt", sample_text(20000, 1), base_time},
        {"docs/empty.txt", "", base_time + 2},
        {"bin/noise.bin", noise(300000, 2), base_time + 4},
        {"big.txt", sample_text(3 << 20, 3), base_time + 6},
    };
    return files;
}

void make_tree(const fs::path& root)
{
    // Each file's mtime is set right after it is written, before the next file lands in the same
    // directory.
    for (const fixture_file& f : fixture_files()) {
        write_file(root / f.name, f.content);
        set_mtime(root / f.name, f.mtime);
    }
    // Directory times are set last, because writing files into docs and bin changes those
    // directories' mtimes. Setting them earlier would let the later writes overwrite them.
    fs::create_directories(root / "emptydir");
    set_mtime(root / "emptydir", base_time + 8);
    set_mtime(root / "docs", base_time + 10);
    set_mtime(root / "bin", base_time + 12);
}

// Each row is one way a peer tool writes the same tree, and becomes one instantiation of the
// PeerArchives suite.
struct maker
{
    const char* label;
    // encrypted makes password() return "secret", the same password the encrypting commands pass
    // with -P or -p.
    const char* command; // run in the tree; ARCH is the archive path
    bool encrypted;
};

// Lets gtest print a maker by its label rather than as raw struct bytes.
void PrintTo(const maker& m, std::ostream* os)
{
    *os << m.label;
}

// Every command archives the same four top-level paths. 7zz output goes to /dev/null so only the
// exit code matters.
const maker makers[] = {
    {"infozip_deflate", "zip -q -r ARCH docs bin big.txt emptydir", false},
    {"infozip_stored", "zip -q -r -0 ARCH docs bin big.txt emptydir", false},
    {"infozip_bzip2", "zip -q -r -Z bzip2 ARCH docs bin big.txt emptydir", false},
    {"infozip_dos_times_only", "zip -q -r -X ARCH docs bin big.txt emptydir", false},
    {"infozip_data_descriptors", "zip -q -r - docs bin big.txt emptydir | cat > ARCH", false},
    {"infozip_zipcrypto", "zip -q -r -P secret ARCH docs bin big.txt emptydir", true},
    {"sevenzip_deflate", "7zz a -bd -tzip ARCH docs bin big.txt emptydir >/dev/null", false},
    {"sevenzip_stored", "7zz a -bd -tzip -mx=0 ARCH docs bin big.txt emptydir >/dev/null", false},
    {"sevenzip_bzip2", "7zz a -bd -tzip -mm=BZip2 ARCH docs bin big.txt emptydir >/dev/null",
     false},
    {"sevenzip_aes256",
     "7zz a -bd -tzip -psecret -mem=AES256 ARCH docs bin big.txt emptydir >/dev/null", true},
    {"sevenzip_zipcrypto",
     "7zz a -bd -tzip -psecret -mem=ZipCrypto ARCH docs bin big.txt emptydir >/dev/null", true},
};

// The next search starts after the inserted text, so a replacement that contains the pattern is
// never rescanned. For example, replacing "A" with "AA" in "A" gives "AA" rather than looping
// forever.
std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t pos = s.find(from); pos != std::string::npos;
         pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
    return s;
}

class PeerArchives : public ::testing::TestWithParam<maker>
{
protected:
    // Runs once before any test of the suite, so every SetUp and every mtime comparison sees the
    // same zone.
    static void SetUpTestSuite()
    {
        // DOS times are read in the reader's zone: use one that is not UTC.
        ::setenv("TZ", "America/New_York", 1);
        ::tzset();
    }

    // Each test gets a fresh scratch tree and a fresh archive from its maker. If the peer tool
    // fails, the test stops here.
    void SetUp() override
    {
        make_tree(m_dir / "tree");
        m_archive = (m_dir / "archive.zip").string();
        // ARCH is replaced by the shell-quoted archive path, so a scratch path with spaces still
        // forms one word.
        std::string cmd = replace_all(GetParam().command, "ARCH", shell_quote(m_archive));
        ASSERT_EQ(run_shell("cd " + shell_quote((m_dir / "tree").string()) + " && " + cmd), 0);
    }

    std::string password() const { return GetParam().encrypted ? "secret" : ""; }

    scratch_dir m_dir;
    std::string m_archive;
};

// The listing has exactly one COUNT message, and it must equal the number of distinct listed
// names. Those names include directory entries as well as the fixture files.
TEST_P(PeerArchives, ListsEveryEntryWithItsSizeAndTime)
{
    unzip_call call;
    ASSERT_EQ(call.run({"", "-v", m_archive}), 0u);
    ASSERT_EQ(call.of(TARN_MSG_COUNT).size(), 1u);
    std::map<std::string, message> listed;
    for (const message& m : call.of(TARN_MSG_LISTING))
        listed[m.name] = m;
    EXPECT_EQ(call.of(TARN_MSG_COUNT)[0].count, static_cast<int>(listed.size()));
    for (const fixture_file& f : fixture_files()) {
        ASSERT_TRUE(listed.count(f.name)) << f.name;
        EXPECT_EQ(listed[f.name].size, f.content.size()) << f.name;
        EXPECT_EQ(listed[f.name].mtime, f.mtime) << f.name;
        EXPECT_EQ(listed[f.name].encrypted != 0, GetParam().encrypted) << f.name;
        // Regular fixture files must not carry the directory attribute, while emptydir/ below must
        // carry it.
        EXPECT_EQ(listed[f.name].attributes & TARN_ATTR_DIRECTORY, 0u);
    }
    ASSERT_TRUE(listed.count("emptydir/"));
    EXPECT_NE(listed["emptydir/"].attributes & TARN_ATTR_DIRECTORY, 0u);
    // Only the stored makers keep big.txt uncompressed, so their ratio must be 0. Every other
    // maker, the encrypting ones included, must show a positive ratio.
    if (std::string(GetParam().label).find("stored") == std::string::npos)
        EXPECT_GT(listed["big.txt"].ratio, 0);
    else
        EXPECT_EQ(listed["big.txt"].ratio, 0);
}

TEST_P(PeerArchives, TestsCleanWithThePassword)
{
    // An empty password() is passed for plain archives; the encrypted makers get "secret".
    unzip_call call;
    EXPECT_EQ(call.run({password(), "-t", m_archive}), 0u);
    EXPECT_TRUE(call.skips().empty());
    // Every TESTING message must be matched by a DONE message. STATUS messages must number at
    // least one per fixture file.
    EXPECT_EQ(call.of(TARN_MSG_TESTING).size(), call.of(TARN_MSG_DONE).size());
    EXPECT_GE(call.of(TARN_MSG_STATUS).size(), fixture_files().size());
}

TEST_P(PeerArchives, ExtractsByteExactWithTimes)
{
    fs::path out = m_dir / "out";
    unzip_call call;
    // Extraction goes into a new directory beside the tree. A non-zero result stops the test
    // before the tree is compared.
    ASSERT_EQ(call.run({password(), m_archive, "-d", out.string()}), 0u);
    EXPECT_TRUE(call.skips().empty());
    for (const fixture_file& f : fixture_files()) {
        ASSERT_TRUE(fs::is_regular_file(out / f.name)) << f.name;
        // The contents are compared with == inside EXPECT_TRUE, so a mismatch prints only the
        // name, not megabytes of content.
        EXPECT_TRUE(read_file(out / f.name) == f.content) << f.name;
        EXPECT_EQ(mtime_of(out / f.name), f.mtime) << f.name;
    }
    ASSERT_TRUE(fs::is_directory(out / "emptydir"));
    // emptydir's time must survive extraction too, even though no file is written into it.
    EXPECT_EQ(mtime_of(out / "emptydir"), base_time + 8);
    // No temporary file is left behind.
    for (const auto& e : fs::recursive_directory_iterator(out))
        EXPECT_EQ(e.path().filename().string().find(".tarn-"), std::string::npos) << e.path();
}

// The generator names each instantiation by its maker's label, such as
// Peers/PeerArchives.ExtractsByteExactWithTimes/sevenzip_aes256.
INSTANTIATE_TEST_SUITE_P(Peers, PeerArchives, ::testing::ValuesIn(makers),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

class PeerNames : public ::testing::Test
{
protected:
    scratch_dir m_dir;
};

// Info-ZIP on Unix stores names as they are on disk, without the UTF-8 flag: UTF-8 names stay
// UTF-8; bytes that are not UTF-8 are listed escaped and written back as the same bytes, as
// unzip writes them.
TEST_F(PeerNames, Utf8AndRawByteNamesComeBackAsStored)
{
    fs::path tree = m_dir / "tree";
    // One name is valid UTF-8; the other is raw bytes that are not.
    write_file(tree / "Grüße.txt", "utf8");
    write_file(tree / "\x84\x94\x81.txt", "cp437");
    std::string infozip = (m_dir / "infozip.zip").string();
    std::string sevenzip = (m_dir / "sevenzip.zip").string();
    std::string cd = "cd " + shell_quote(tree.string()) + " && ";
    // The glob lets zip store both files under their on-disk byte names.
    ASSERT_EQ(run_shell(cd + "zip -q " + shell_quote(infozip) + " *"), 0);
    // Only the UTF-8 file is given to 7zz, under a UTF-8 locale.
    ASSERT_EQ(run_shell(cd + "LC_ALL=C.UTF-8 7zz a -bd -tzip " + shell_quote(sevenzip) +
                        " Grüße.txt >/dev/null"),
              0);

    unzip_call list;
    ASSERT_EQ(list.run({"", "-v", infozip}), 0u);
    std::vector<std::string> listed = list.names(TARN_MSG_LISTING);
    std::set<std::string> names(listed.begin(), listed.end());
    // The raw-byte name must be listed with each byte as a literal \x escape, while the UTF-8 name
    // is listed unchanged.
    EXPECT_EQ(names, (std::set<std::string>{"Grüße.txt", "\\x84\\x94\\x81.txt"}));

    fs::path out = m_dir / "out";
    ASSERT_EQ(unzip({"", infozip, "-d", out.string()}), 0u);
    EXPECT_EQ(read_file(out / "Grüße.txt"), "utf8");
    // Extraction writes the original bytes back, not the escaped display form.
    EXPECT_EQ(read_file(out / "\x84\x94\x81.txt"), "cp437");
    fs::path peer = m_dir / "peer";
    fs::create_directories(peer);
    // Info-ZIP unzip extracts the same archive into a separate directory, and must produce the
    // same raw-byte file.
    ASSERT_EQ(
        run_shell("cd " + shell_quote(peer.string()) + " && unzip -qq " + shell_quote(infozip)), 0);
    EXPECT_EQ(read_file(peer / "\x84\x94\x81.txt"), "cp437");

    unzip_call seven;
    ASSERT_EQ(seven.run({"", "-v", sevenzip}), 0u);
    // The 7-Zip archive holds only the UTF-8 name, and it must list exactly that.
    EXPECT_EQ(seven.names(TARN_MSG_LISTING), std::vector<std::string>{"Grüße.txt"});
}

// A self-extracting stub before the archive: Info-ZIP's -A adjusts the offsets, a plain
// concatenation does not; both must read.
TEST_F(PeerNames, SelfExtractingPrefixIsSkipped)
{
    fs::path tree = m_dir / "tree";
    write_file(tree / "a.txt", sample_text(50000, 7));
    write_file(tree / "b.bin", noise(5000, 8));
    std::string plain = (m_dir / "plain.zip").string();
    ASSERT_EQ(run_shell("cd " + shell_quote(tree.string()) + " && zip -q " + shell_quote(plain) +
                        " a.txt b.bin"),
              0);
    // The stub is a shell script followed by 7000 bytes of noise, so the archive no longer starts
    // at offset 0.
    std::string stub = "#!/bin/sh\necho self-extractor\nexit 0\n" + noise(7000, 9);
    std::string raw = (m_dir / "raw.zip").string();
    std::string adjusted = (m_dir / "adjusted.zip").string();
    write_file(raw, stub + read_file(plain));
    // Both copies start from the same bytes. Only the adjusted copy then has its offsets rewritten
    // in place by zip -A, while the raw copy keeps offsets relative to the original start.
    write_file(adjusted, stub + read_file(plain));
    ASSERT_EQ(run_shell("zip -q -A " + shell_quote(adjusted)), 0);

    for (const std::string& archive : {raw, adjusted}) {
        SCOPED_TRACE(archive);
        EXPECT_EQ(unzip({"", "-t", archive}), 0u);
        // Each archive gets its own output directory, out-raw or out-adjusted, so the two
        // extractions cannot mask each other.
        fs::path out = m_dir / ("out-" + fs::path(archive).stem().string());
        ASSERT_EQ(unzip({"", archive, "-d", out.string()}), 0u);
        EXPECT_EQ(read_file(out / "a.txt"), read_file(tree / "a.txt"));
        EXPECT_EQ(read_file(out / "b.bin"), read_file(tree / "b.bin"));
    }
}

} // namespace

namespace {

// Stored AE-2 entries carry no CRC, only the authentication code: a changed byte must still be
// caught (libzip 1.7.3 reports the same error for a good and a bad code on these entries).
TEST(PeerAes, TamperedStoredEntryIsCaught)
{
    scratch_dir dir;
    write_file(dir / "tree" / "stored.bin", noise(200000, 51));
    std::string archive = (dir / "aes.zip").string();
    // -mx=0 stores the entry while AES-256 encrypts it.
    ASSERT_EQ(run_shell("cd " + shell_quote((dir / "tree").string()) +
                        " && 7zz a -bd -tzip -mx=0 -psecret -mem=AES256 " + shell_quote(archive) +
                        " stored.bin >/dev/null"),
              0);
    // The untouched archive must test clean, so the failure later comes from the flipped bit
    // alone.
    ASSERT_EQ(unzip({"secret", "-t", archive}), 0u);
    std::string bytes = read_file(archive);
    // Reads a little-endian 16-bit value at a byte offset of the archive.
    auto le16 = [&](std::size_t at) {
        return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8;
    };
    // The only entry's local header starts at offset 0. Its fixed part is 30 bytes, followed by
    // the name (length at offset 26) and the extra field (length at offset 28). With the 10-byte
    // name "stored.bin" and an 11-byte extra field, for example, data would be 51.
    std::size_t data = 30 + le16(26) + le16(28);
    bytes[data + 16 + 2 + 5000] ^= 0x01; // past salt and verifier, inside the encrypted data
    write_file(archive, bytes);
    unzip_call test;
    // Testing must end in result 200u and list stored.bin as the single skipped entry, with code
    // 2.
    EXPECT_EQ(test.run({"secret", "-t", archive}), 200u);
    EXPECT_EQ(test.skips(), (std::vector<std::pair<std::string, int>>{{"stored.bin", 2}}));
    unzip_call extract;
    EXPECT_EQ(extract.run({"secret", archive, "-d", (dir / "out").string()}), 40u);
    // The failed entry must leave no file at its path in the output directory.
    EXPECT_FALSE(fs::exists(dir / "out" / "stored.bin"));
}

} // namespace
