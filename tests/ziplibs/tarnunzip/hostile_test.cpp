// Damaged and hostile archives end in a result code or a skipped entry: never a crash, a hang,
// a huge allocation, or a byte written outside the destination folder.
#include "scratch.h"
#include "unzip_harness.h"
#include "zip_builder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarn_test;

namespace {

// Every path below root, relative, links included (not followed).
std::set<std::string> tree_of(const fs::path& root)
{
    std::set<std::string> out;
    if (!fs::exists(fs::symlink_status(root))) return out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it)
        out.insert(fs::relative(it->path(), root).string());
    return out;
}

class HostileArchives : public ::testing::Test
{
protected:
    std::string write_archive(const std::string& name, const std::string& bytes)
    {
        fs::path p = m_dir / name;
        write_file(p, bytes);
        return p.string();
    }

    // Extracts into a fresh "out" folder next to a "victim" folder, and checks that nothing
    // but "out" changed in the scratch folder.
    std::uint32_t extract_confined(unzip_call& call, const std::string& archive,
                                   std::vector<std::string> extra = {})
    {
        fs::remove_all(m_dir / "out");
        fs::create_directories(m_dir / "victim");
        std::set<std::string> before = tree_of(m_dir.path());
        std::vector<std::string> args = {""};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {archive, "-d", (m_dir / "out").string()});
        std::uint32_t r = call.run(args);
        std::set<std::string> after = tree_of(m_dir.path());
        for (const std::string& p : after)
            EXPECT_TRUE(before.count(p) || p.rfind("out", 0) == 0) << "written outside: " << p;
        EXPECT_TRUE(tree_of(m_dir / "victim").empty());
        return r;
    }

    scratch_dir m_dir;
};

std::string small_valid_archive()
{
    crafted_archive a;
    a.entries.push_back({.name = "dir/"});
    a.entries.back().external = (040755u << 16) | 0x10;
    a.entries.push_back({.name = "dir/text.txt", .content = sample_text(3000, 4), .deflate = true});
    a.entries.push_back({.name = "plain.bin", .content = noise(200, 5)});
    return build_zip(a);
}

TEST_F(HostileArchives, TruncatedAtEveryLengthIsNotAZip)
{
    std::string whole = small_valid_archive();
    std::string full = write_archive("full.zip", whole);
    ASSERT_EQ(unzip({"", "-t", full}), 0u);
    for (std::size_t len = 0; len < whole.size(); ++len) {
        std::string archive = write_archive("cut.zip", whole.substr(0, len));
        for (const char* op : {"-v", "-t", "-z"})
            ASSERT_EQ(unzip({"", op, archive}), 110u) << op << " at length " << len;
        unzip_call call;
        ASSERT_EQ(extract_confined(call, archive), 110u) << "length " << len;
        ASSERT_TRUE(tree_of(m_dir / "out").empty()) << "length " << len;
    }
}

// Any one byte changed anywhere: a code from the known set, never a crash or a stray file.
TEST_F(HostileArchives, EveryFlippedByteGivesACleanCode)
{
    std::string whole = small_valid_archive();
    const std::set<std::uint32_t> allowed = {0, 40, 110, 200, 210, 410};
    for (std::size_t pos = 0; pos < whole.size(); ++pos) {
        std::string bytes = whole;
        bytes[pos] = static_cast<char>(bytes[pos] ^ 0x5A);
        std::string archive = write_archive("flipped.zip", bytes);
        std::uint32_t tested = unzip({"", "-t", archive});
        EXPECT_TRUE(allowed.count(tested)) << "test gave " << tested << " at " << pos;
        unzip_call call;
        std::uint32_t extracted = extract_confined(call, archive, {"-o"});
        EXPECT_TRUE(allowed.count(extracted)) << "extract gave " << extracted << " at " << pos;
    }
}

struct bad_case
{
    const char* label;
    crafted_archive archive;
    std::uint32_t test_result;
    std::uint32_t extract_result;
    std::vector<std::pair<std::string, int>> skips; // of the extraction
};

void PrintTo(const bad_case& c, std::ostream* os)
{
    *os << c.label;
}

crafted_entry text_entry(std::string name, std::string content = "payload")
{
    crafted_entry e;
    e.name = std::move(name);
    e.content = std::move(content);
    return e;
}

crafted_entry dos_entry(std::string name)
{
    crafted_entry e = text_entry(std::move(name));
    e.made_by = 0x0014;
    e.external = 0;
    return e;
}

std::vector<bad_case> bad_cases()
{
    std::vector<bad_case> cases;
    auto add = [&](const char* label, std::vector<crafted_entry> entries, std::uint32_t test,
                   std::uint32_t extract, std::vector<std::pair<std::string, int>> skips) {
        crafted_archive a;
        a.entries = std::move(entries);
        cases.push_back({label, std::move(a), test, extract, std::move(skips)});
    };
    crafted_entry wrong_crc = text_entry("crc.txt");
    wrong_crc.declared_crc = 0x12345678;
    add("wrong_crc", {wrong_crc, text_entry("fine.txt")}, 200, 40, {{"crc.txt", 2}});

    add("dot_dot", {text_entry("../x"), text_entry("fine.txt")}, 0, 40, {{"../x", 4}});
    add("dot_dot_inside", {text_entry("a/../../b")}, 0, 40, {{"a/../../b", 4}});
    // DOS tools separate folders with '\\' (a Unix name keeps it as a character: see names_test).
    add("backslash_dot_dot", {dos_entry("dir\\..\\..\\y")}, 0, 40, {{"dir/../../y", 4}});
    add("drive_letter", {dos_entry("C:\\evil.txt")}, 0, 40, {{"C:/evil.txt", 4}});
    add("absolute", {text_entry("/etc/tarn-test-never-written")}, 0, 40,
        {{"/etc/tarn-test-never-written", 4}});

    crafted_entry link = text_entry("victim-link", "../victim");
    link.external = 0120777u << 16;
    crafted_entry through = text_entry("victim-link/planted.txt");
    add("symlink_entry", {link, through}, 0, 40, {{"victim-link", 4}});

    // Overlapping-entry bomb: three central records share one local header and its data.
    crafted_entry kernel = text_entry("kernel.txt", std::string(200000, 'z'));
    kernel.deflate = true;
    crafted_entry twin = kernel;
    twin.name = "twin.txt";
    twin.same_data_as = 0;
    crafted_entry triplet = kernel;
    triplet.name = "triplet.txt";
    triplet.same_data_as = 0;
    add("overlapping_entries", {kernel, twin, triplet}, 200, 40,
        {{"kernel.txt", 6}, {"twin.txt", 6}, {"triplet.txt", 6}});

    crafted_entry too_big = text_entry("claims-more.txt", sample_text(100000, 6));
    too_big.deflate = true;
    too_big.declared_size = 10u << 20;
    crafted_entry too_small = text_entry("claims-less.txt", sample_text(100000, 6));
    too_small.deflate = true;
    too_small.declared_size = 10;
    crafted_entry huge = text_entry("claims-4g.txt", sample_text(100000, 6));
    huge.deflate = true;
    huge.declared_size = 0xFFFFFFF0u; // far beyond the memory bound: streamed, never allocated
    add("declared_size_lies", {too_big, too_small, huge}, 200, 40,
        {{"claims-more.txt", 6}, {"claims-less.txt", 6}, {"claims-4g.txt", 6}});

    crafted_entry unknown = text_entry("lzma.bin");
    unknown.method = 14;
    add("unknown_method", {unknown, text_entry("fine.txt")}, 40, 40, {{"lzma.bin", 1}});

    // Every flag bit set, strong encryption (bit 6) among them, as the fuzzer found it: libzip
    // must not even be asked to open it (it leaks when it refuses).
    crafted_entry strong = text_entry("b/c.txt", sample_text(3000, 7));
    strong.deflate = true;
    strong.flags = 0xFFFF;
    crafted_entry strong_aes = text_entry("strong-aes.bin");
    strong_aes.flags = 0x41;
    strong_aes.method = 99;
    strong_aes.extra = std::string("\x01\x99\x07\x00\x02\x00\x41\x45\x03\x00\x00", 11);
    add("strong_encryption", {text_entry("a.txt"), strong, strong_aes}, 40, 40,
        {{"b/c.txt", 5}, {"strong-aes.bin", 5}});
    return cases;
}

class BadInput : public HostileArchives, public ::testing::WithParamInterface<bad_case>
{
};

TEST_P(BadInput, GivesItsCodeAndSkips)
{
    const bad_case& c = GetParam();
    crafted_archive a = c.archive;
    std::string archive = write_archive("bad.zip", build_zip(a));
    EXPECT_EQ(unzip({"", "-t", archive}), c.test_result);
    unzip_call call;
    EXPECT_EQ(extract_confined(call, archive, {"-o"}), c.extract_result);
    EXPECT_EQ(call.skips(), c.skips);
    for (const auto& [name, reason] : c.skips) {
        fs::file_status st = fs::symlink_status(m_dir / "out" / name);
        EXPECT_FALSE(fs::is_symlink(st) || fs::is_regular_file(st)) << name;
    }
    EXPECT_FALSE(fs::exists("/etc/tarn-test-never-written"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(bad_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(HostileArchives, LinksAlreadyOnDiskAreNotFollowed)
{
    crafted_archive a;
    a.entries = {text_entry("escape/planted.txt"), text_entry("file-link")};
    std::string archive = write_archive("links.zip", build_zip(a));
    fs::path out = m_dir / "out";
    fs::create_directories(out);
    fs::create_directories(m_dir / "victim");
    write_file(m_dir / "victim" / "target.txt", "untouched");
    fs::create_directory_symlink(m_dir / "victim", out / "escape");
    fs::create_symlink(m_dir / "victim" / "target.txt", out / "file-link");

    unzip_call call;
    EXPECT_EQ(call.run({"", "-o", archive, "-d", out.string()}), 40u);
    EXPECT_EQ(call.skips(), (std::vector<std::pair<std::string, int>>{{"escape/planted.txt", 4}}));
    EXPECT_FALSE(fs::exists(m_dir / "victim" / "planted.txt"));
    // The link at the final name is replaced, its target never written through.
    EXPECT_EQ(read_file(m_dir / "victim" / "target.txt"), "untouched");
    EXPECT_FALSE(fs::is_symlink(out / "file-link"));
    EXPECT_EQ(read_file(out / "file-link"), "payload");
}

TEST_F(HostileArchives, ArchivesThatCannotBeRead)
{
    std::string garbage = write_archive("garbage.zip", noise(4096, 11));
    std::string empty = write_archive("empty.zip", "");
    std::string missing = (m_dir / "missing.zip").string();
    fs::create_directories(m_dir / "folder.zip");
    std::string folder = (m_dir / "folder.zip").string();
    crafted_archive split;
    split.entries = {text_entry("part.txt")};
    split.eocd_disk = 2;
    std::string split_set = write_archive("split.zip", build_zip(split));

    struct row
    {
        std::string archive;
        std::uint32_t result;
    };
    for (const row& r : {row{garbage, 110}, row{empty, 110}, row{missing, 100}, row{folder, 400},
                         row{split_set, 410}}) {
        for (const char* op : {"-v", "-t", "-z"})
            EXPECT_EQ(unzip({"", op, r.archive}), r.result) << r.archive << " " << op;
        unzip_call call;
        EXPECT_EQ(extract_confined(call, r.archive), r.result) << r.archive;
        EXPECT_TRUE(call.messages.empty()) << r.archive;
    }
    // With -! the other segments are looked for; split.z01 and split.z02 do not exist.
    EXPECT_EQ(unzip({"", "-!", "-t", split_set}), 400u);
}

// A local header that tells another story than its central record fails the test, even when the
// data check out by the central record (tools that read local headers would see another file).
TEST_F(HostileArchives, LocalHeaderThatDisagreesFailsTheTest)
{
    crafted_archive a;
    a.entries = {{.name = "first.txt", .content = sample_text(500, 1), .deflate = true},
                 {.name = "second.txt", .content = "second"}};
    const std::string good = build_zip(a);
    struct row
    {
        const char* label;
        std::size_t offset; // in the first local header
        std::string bytes;
    };
    const row rows[] = {
        {"method", 8, std::string("\0\0", 2)},
        {"crc", 14, "\x01\x02\x03\x04"},
        {"compressed size", 18, "\x01\x00\x00\x00"},
        {"size", 22, "\x01\x00\x00\x00"},
        {"name", 30, "F"},
    };
    ASSERT_EQ(unzip({"", "-t", write_archive("good.zip", good)}), 0u);
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::string bytes = good;
        bytes.replace(r.offset, r.bytes.size(), r.bytes);
        std::string archive = write_archive("disagrees.zip", bytes);
        unzip_call call;
        EXPECT_EQ(call.run({"", "-t", archive}), 200u);
        EXPECT_EQ(call.skips(), (std::vector<std::pair<std::string, int>>{{"first.txt", 6}}));
        EXPECT_EQ(call.names(TARN_MSG_DONE), (std::vector<std::string>{"first.txt", "second.txt"}));
    }

    // With a data descriptor the local CRC and sizes are 0: only name and method must agree.
    a.entries[0].flags = 0x08;
    std::string described = build_zip(a);
    described.replace(14, 12, std::string(12, '\0'));
    EXPECT_EQ(unzip({"", "-t", write_archive("described.zip", described)}), 0u);
}

// A writer appending in place holds the lock and keeps a journal of the old tail: a reader gets
// "being changed" (180), never "not a zip archive", and finds nothing to restore.
TEST_F(HostileArchives, ReaderDuringAnInPlaceAppendIsToldItIsBeingChanged)
{
    std::string archive = write_archive("busy.zip", small_valid_archive());
    std::string journal = archive + ".tarn-journal";
    write_file(journal, "tail of the old archive");
    int writer = ::open(archive.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    // The tail is half written: what a reader would meet mid-change.
    ::ftruncate(writer, static_cast<off_t>(fs::file_size(archive) - 10));
    for (const char* op : {"-v", "-t", "-z"})
        EXPECT_EQ(unzip({"", op, archive}), 180u) << op;
    unzip_call call;
    EXPECT_EQ(extract_confined(call, archive), 180u);
    EXPECT_TRUE(call.messages.empty());
    EXPECT_TRUE(fs::exists(journal));
    ::close(writer);

    // Without the lock on it, the archive itself answers again (here: still cut short).
    fs::remove(journal);
    EXPECT_EQ(unzip({"", "-v", archive}), 110u);
}

} // namespace
