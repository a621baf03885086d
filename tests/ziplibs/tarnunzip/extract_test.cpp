// Extraction choices: the replace question, -o / -n, freshen and update, -j, names and -x,
// aborts, the order of messages, and the entry's interface rules.
#include "scratch.h"
#include "unzip_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarn_test;

namespace {

constexpr std::int64_t t0 = 1710000000;

class Extracting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::path tree = m_dir / "tree";
        write_file(tree / "a.txt", "new a");
        write_file(tree / "sub" / "b.txt", "new b");
        write_file(tree / "sub" / "c.log", "new c");
        write_file(tree / "x" / "dup.txt", "first dup");
        write_file(tree / "y" / "dup.txt", "second dup");
        for (const char* f : {"a.txt", "sub/b.txt", "sub/c.log", "x/dup.txt", "y/dup.txt"})
            set_mtime(tree / f, t0);
        m_archive = (m_dir / "set.zip").string();
        ASSERT_EQ(run_shell("cd " + shell_quote(tree.string()) + " && zip -q -r " +
                            shell_quote(m_archive) + " a.txt sub x y"),
                  0);
        m_out = m_dir / "out";
    }

    std::uint32_t extract(unzip_call& call, std::vector<std::string> switches,
                          std::vector<std::string> names = {})
    {
        std::vector<std::string> args = {""};
        args.insert(args.end(), switches.begin(), switches.end());
        args.push_back(m_archive);
        args.insert(args.end(), names.begin(), names.end());
        args.insert(args.end(), {"-d", m_out.string()});
        return call.run(args);
    }

    void existing(const std::string& name, const std::string& content, std::int64_t mtime)
    {
        write_file(m_out / name, content);
        set_mtime(m_out / name, mtime);
    }

    scratch_dir m_dir;
    std::string m_archive;
    fs::path m_out;
};

TEST_F(Extracting, ReplaceQuestionAnswers)
{
    struct row
    {
        const char* label;
        std::uint8_t decision;
        std::string new_name;
        std::string a_content;
        std::string renamed_content;
    };
    for (const row& r : {row{"replace", 1, "", "new a", ""}, row{"keep", 0, "", "old a", ""},
                         row{"new name", 0, "renamed/a2.txt", "old a", "new a"}}) {
        SCOPED_TRACE(r.label);
        fs::remove_all(m_out);
        existing("a.txt", "old a", t0 - 100);
        unzip_call call;
        call.on_replace = [&r](const std::string&, std::string& new_name) {
            new_name = r.new_name;
            return r.decision;
        };
        EXPECT_EQ(extract(call, {}, {"a.txt"}), 0u);
        EXPECT_EQ(call.names(TARN_MSG_REPLACE), std::vector<std::string>{"a.txt"});
        EXPECT_EQ(read_file(m_out / "a.txt"), r.a_content);
        if (!r.renamed_content.empty()) {
            EXPECT_EQ(read_file(m_out / "renamed" / "a2.txt"), r.renamed_content);
        }
    }
}

TEST_F(Extracting, NewNameThatExistsIsAskedAboutOnce)
{
    existing("a.txt", "old a", t0);
    existing("taken.txt", "taken", t0);
    unzip_call call;
    call.on_replace = [](const std::string&, std::string& new_name) {
        new_name = "taken.txt";
        return std::uint8_t(0);
    };
    EXPECT_EQ(extract(call, {}, {"a.txt"}), 0u);
    EXPECT_EQ(call.names(TARN_MSG_REPLACE), (std::vector<std::string>{"a.txt", "taken.txt"}));
    EXPECT_EQ(read_file(m_out / "taken.txt"), "taken");
}

TEST_F(Extracting, OverwriteSwitches)
{
    existing("a.txt", "old a", t0);
    unzip_call never;
    EXPECT_EQ(extract(never, {"-n"}, {"a.txt"}), 0u);
    EXPECT_TRUE(never.of(TARN_MSG_REPLACE).empty());
    EXPECT_TRUE(never.skips().empty());
    EXPECT_EQ(read_file(m_out / "a.txt"), "old a");

    unzip_call always;
    EXPECT_EQ(extract(always, {"-o"}, {"a.txt"}), 0u);
    EXPECT_TRUE(always.of(TARN_MSG_REPLACE).empty());
    EXPECT_EQ(read_file(m_out / "a.txt"), "new a");
    EXPECT_EQ(mtime_of(m_out / "a.txt"), t0);
}

TEST_F(Extracting, FreshenAndUpdate)
{
    auto prepare = [&] {
        fs::remove_all(m_out);
        existing("a.txt", "older a", t0 - 100);     // older than the entry
        existing("sub/b.txt", "newer b", t0 + 100); // newer than the entry
        existing("x/dup.txt", "same time", t0 + 1); // within the tolerance
    };
    prepare();
    unzip_call freshen;
    EXPECT_EQ(extract(freshen, {"-f", "-o"}), 0u);
    EXPECT_EQ(freshen.names(TARN_MSG_EXTRACTING), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(read_file(m_out / "a.txt"), "new a");
    EXPECT_EQ(read_file(m_out / "sub/b.txt"), "newer b");
    EXPECT_FALSE(fs::exists(m_out / "sub/c.log"));

    prepare();
    unzip_call update;
    EXPECT_EQ(extract(update, {"-u", "-o"}), 0u);
    EXPECT_EQ(read_file(m_out / "a.txt"), "new a");
    EXPECT_EQ(read_file(m_out / "sub/b.txt"), "newer b");
    EXPECT_EQ(read_file(m_out / "x/dup.txt"), "same time");
    EXPECT_EQ(read_file(m_out / "sub/c.log"), "new c");
    EXPECT_EQ(read_file(m_out / "y/dup.txt"), "second dup");

    unzip_call nothing_newer;
    EXPECT_EQ(extract(nothing_newer, {"-f", "-o"}), 10u);
}

TEST_F(Extracting, JunkPathsFlattenAndAskForDuplicates)
{
    unzip_call call;
    call.on_replace = [](const std::string&, std::string&) { return std::uint8_t(1); };
    EXPECT_EQ(extract(call, {"-j"}), 0u);
    EXPECT_EQ(call.names(TARN_MSG_REPLACE), std::vector<std::string>{"y/dup.txt"});
    EXPECT_EQ(read_file(m_out / "dup.txt"), "second dup");
    EXPECT_EQ(read_file(m_out / "b.txt"), "new b");
    EXPECT_FALSE(fs::exists(m_out / "sub"));
    // Folder entries are not even counted with -j.
    ASSERT_EQ(call.of(TARN_MSG_COUNT).size(), 1u);
    EXPECT_EQ(call.of(TARN_MSG_COUNT)[0].count, 5);
}

TEST_F(Extracting, NamesMasksAndExcludes)
{
    unzip_call call;
    EXPECT_EQ(extract(call, {}, {"SUB/*", "-x", "*.LOG"}), 0u);
    EXPECT_EQ(call.names(TARN_MSG_EXTRACTING), (std::vector<std::string>{"sub/", "sub/b.txt"}));
    EXPECT_TRUE(fs::is_directory(m_out / "sub"));
    EXPECT_FALSE(fs::exists(m_out / "sub/c.log"));

    unzip_call none;
    EXPECT_EQ(extract(none, {}, {"no-such-entry"}), 40u);
    EXPECT_EQ(none.of(TARN_MSG_COUNT).at(0).count, 0);
    EXPECT_EQ(none.skips(), (std::vector<std::pair<std::string, int>>{{"no-such-entry", 0}}));

    unzip_call all;
    EXPECT_EQ(all.run({"", "-v", m_archive, "*.*", "-x", "x/*", "y/*"}), 0u);
    EXPECT_EQ(all.names(TARN_MSG_LISTING),
              (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt", "sub/c.log"}));
}

// Each name or mask that matches no stored name is reported after the entries with reason 0,
// and the call gives 40; the names that matched are done all the same.
TEST_F(Extracting, NamesThatMatchNothingAreReported)
{
    struct row
    {
        std::vector<std::string> op;
        std::int32_t done_message;
    };
    for (const row& r :
         {row{{"-v"}, TARN_MSG_LISTING}, row{{"-t"}, TARN_MSG_DONE}, row{{"-o"}, TARN_MSG_DONE}}) {
        SCOPED_TRACE(r.op[0]);
        unzip_call call;
        EXPECT_EQ(extract(call, r.op, {"a.txt", "nosuch", "*.none", "sub/*"}), 40u);
        EXPECT_EQ(call.skips(),
                  (std::vector<std::pair<std::string, int>>{{"nosuch", 0}, {"*.none", 0}}));
        EXPECT_EQ(call.names(r.done_message),
                  (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt", "sub/c.log"}));
        EXPECT_EQ(call.messages.back().code, TARN_MSG_SKIPPING);

        unzip_call only;
        EXPECT_EQ(extract(only, r.op, {"nosuch"}), 40u);
        EXPECT_EQ(only.skips(), (std::vector<std::pair<std::string, int>>{{"nosuch", 0}}));
    }
}

// A run killed while writing a temporary file leaves it behind; the next run in that folder
// removes it, but never a temporary file another run is still writing (it holds a lock on it).
TEST_F(Extracting, StaleTemporaryFilesOfAKilledRunAreRemoved)
{
    write_file(m_out / "sub" / ".tarn-killed0001.tmp", "half of a file");
    write_file(m_out / ".tarn-killed0002.tmp", "");
    write_file(m_out / ".tarn-running003.tmp", "being written");
    write_file(m_out / ".tarn-notours.txt", "kept");
    int running = ::open((m_out / ".tarn-running003.tmp").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    unzip_call call;
    EXPECT_EQ(extract(call, {"-o"}), 0u);
    ::close(running);
    EXPECT_FALSE(fs::exists(m_out / "sub" / ".tarn-killed0001.tmp"));
    EXPECT_FALSE(fs::exists(m_out / ".tarn-killed0002.tmp"));
    EXPECT_TRUE(fs::exists(m_out / ".tarn-running003.tmp"));
    EXPECT_TRUE(fs::exists(m_out / ".tarn-notours.txt"));
    EXPECT_EQ(read_file(m_out / "sub" / "b.txt"), "new b");
}

// 70 first, then per entry 60, progress, 90 — in entry order, on the calling thread.
TEST_F(Extracting, MessagesComeInEntryOrder)
{
    unzip_call call;
    EXPECT_EQ(extract(call, {}), 0u);
    ASSERT_FALSE(call.messages.empty());
    EXPECT_EQ(call.messages.front().code, TARN_MSG_COUNT);
    std::vector<std::string> order;
    std::string current;
    for (const message& m : call.messages) {
        if (m.code == TARN_MSG_EXTRACTING) {
            EXPECT_TRUE(current.empty()) << "60 for " << m.name << " before 90 of " << current;
            current = m.name;
            order.push_back(m.name);
        } else if (m.code == TARN_MSG_STATUS) {
            EXPECT_EQ(m.name, current);
        } else if (m.code == TARN_MSG_DONE) {
            EXPECT_EQ(m.name, current);
            EXPECT_EQ(m.progress, 100);
            current.clear();
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt", "sub/c.log", "x/",
                                               "x/dup.txt", "y/", "y/dup.txt"}));
}

TEST_F(Extracting, StopDuringQuestionKeepsTheFile)
{
    existing("a.txt", "old a", t0);
    unzip_call call;
    call.stop_when = [](const message& m) { return m.code == TARN_MSG_REPLACE; };
    EXPECT_EQ(extract(call, {}), 190u);
    EXPECT_EQ(read_file(m_out / "a.txt"), "old a");
    EXPECT_TRUE(call.of(TARN_MSG_DONE).empty());
}

// A stop answered while an entry is being written leaves neither the file nor a temporary one,
// whether the entry is decoded in memory or (beyond the memory bound, lowered here) streamed.
TEST_F(Extracting, AbortLeavesNoPartialFile)
{
    struct lowered_bound
    {
        lowered_bound() { ::setenv("TARN_DECODE_MEMORY_MIB", "32", 1); }
        ~lowered_bound() { ::unsetenv("TARN_DECODE_MEMORY_MIB"); }
    } bound;
    write_file(m_dir / "big" / "small.txt", sample_text(2 << 20, 31));
    write_file(m_dir / "big" / "large.txt", sample_text(40 << 20, 32));
    std::string archive = (m_dir / "big.zip").string();
    ASSERT_EQ(run_shell("cd " + shell_quote((m_dir / "big").string()) + " && zip -q -1 " +
                        shell_quote(archive) + " small.txt large.txt"),
              0);
    for (const char* name : {"small.txt", "large.txt"}) {
        SCOPED_TRACE(name);
        fs::remove_all(m_out);
        unzip_call call;
        call.stop_when = [](const message& m) { return m.code == TARN_MSG_STATUS; };
        EXPECT_EQ(call.run({"", archive, name, "-d", m_out.string()}), 190u);
        ASSERT_EQ(call.of(TARN_MSG_STATUS).size(), 1u);
        EXPECT_TRUE(fs::is_empty(m_out)) << fs::begin(fs::directory_iterator(m_out))->path();
    }
}

// Under a memory bound of 1 MiB the decoding workers hold at most two entries' worth at once and
// entries beyond it are streamed; whatever the mix, every entry comes out whole, in the archive's
// order, and nothing waits forever on memory held by entries further on.
TEST_F(Extracting, TightMemoryBoundKeepsOrderAndData)
{
    struct lowered_bound
    {
        lowered_bound() { ::setenv("TARN_DECODE_MEMORY_MIB", "1", 1); }
        ~lowered_bound() { ::unsetenv("TARN_DECODE_MEMORY_MIB"); }
    } bound;
    fs::path tree = m_dir / "mix";
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        // 1 KiB to 1.5 MiB: some fit alone, some only with the pipeline empty, some stream.
        std::size_t size = std::size_t(1024) << (i % 11);
        names.push_back("f" + std::to_string(100 + i) + ".txt");
        write_file(tree / names.back(), sample_text(size + 7 * i, 40 + i));
    }
    std::string archive = (m_dir / "mix.zip").string();
    ASSERT_EQ(run_shell("cd " + shell_quote(tree.string()) + " && zip -q -0 " +
                        shell_quote(archive) + " f10* && zip -q -6 " + shell_quote(archive) +
                        " f11* f12*"),
              0);
    unzip_call call;
    ASSERT_EQ(call.run({"", archive, "-d", m_out.string()}), 0u);
    EXPECT_EQ(call.names(TARN_MSG_DONE), names);
    for (const std::string& n : names)
        EXPECT_EQ(read_file(m_out / n), read_file(tree / n)) << n;
}

// Entries of 8 MiB and more bypass the workers: one that shrank is decoded straight into its file
// (when testing, into a buffer kept for the call), one that did not is streamed. Each comes out
// whole, as a new file and replacing one; a damaged one leaves neither its file nor a temporary.
TEST_F(Extracting, LargeEntriesComeOutWhole)
{
    fs::path tree = m_dir / "large";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"text.txt", sample_text(12 << 20, 51)},
        {"noise.bin", noise(9 << 20, 52)},
        {"small.txt", sample_text(1000, 53)},
        {"text2.txt", sample_text(10 << 20, 54)},
    };
    std::string names;
    for (const auto& [name, content] : files) {
        write_file(tree / name, content);
        names += " " + shell_quote(name);
    }
    std::string archive = (m_dir / "large.zip").string();
    ASSERT_EQ(run_shell("cd " + shell_quote(tree.string()) + " && zip -q -6 " +
                        shell_quote(archive) + names),
              0);
    EXPECT_EQ(unzip({"", "-t", archive}), 0u);
    for (int round = 0; round < 2; ++round) { // the second round replaces every file
        ASSERT_EQ(unzip({"", "-o", archive, "-d", m_out.string()}), 0u);
        for (const auto& [name, content] : files)
            EXPECT_TRUE(read_file(m_out / name) == content) << name << " round " << round;
    }

    std::string bytes = read_file(archive);
    bytes[30 + 8 + 4096] ^= 0x55; // inside text.txt's deflated data
    write_file(archive, bytes);
    fs::remove_all(m_out);
    EXPECT_EQ(unzip({"", "-t", archive}), 200u);
    EXPECT_EQ(unzip({"", archive, "-d", m_out.string()}), 40u);
    EXPECT_FALSE(fs::exists(m_out / "text.txt"));
    for (const auto& entry : fs::directory_iterator(m_out))
        EXPECT_NE(entry.path().filename().string().rfind(".tarn-", 0), 0u) << entry.path();
    EXPECT_TRUE(read_file(m_out / "text2.txt") == files[3].second);
}

TEST_F(Extracting, UnixPermissionsAreKept)
{
    fs::path tree = m_dir / "perm";
    write_file(tree / "run.sh", "#!/bin/sh\n");
    write_file(tree / "readonly.txt", "ro");
    fs::permissions(tree / "run.sh", fs::perms(0755));
    fs::permissions(tree / "readonly.txt", fs::perms(0444));
    std::string archive = (m_dir / "perm.zip").string();
    ASSERT_EQ(run_shell("cd " + shell_quote(tree.string()) + " && zip -q " + shell_quote(archive) +
                        " run.sh readonly.txt"),
              0);
    mode_t mask = ::umask(022);
    EXPECT_EQ(unzip({"", archive, "-d", m_out.string()}), 0u);
    ::umask(mask);
    EXPECT_EQ(fs::status(m_out / "run.sh").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(m_out / "readonly.txt").permissions(), fs::perms(0444));
    unzip_call list;
    list.run({"", "-v", archive});
    EXPECT_EQ(list.of(TARN_MSG_LISTING).at(1).attributes & TARN_ATTR_READONLY, TARN_ATTR_READONLY);
}

TEST_F(Extracting, ArchiveComment)
{
    unzip_call none;
    EXPECT_EQ(none.run({"", "-z", m_archive}), 0u);
    ASSERT_EQ(none.of(TARN_MSG_COMMENT).size(), 1u);
    EXPECT_EQ(none.of(TARN_MSG_COMMENT)[0].text, "");

    ASSERT_EQ(run_shell("printf 'Release 1.2\\nall files' | zip -q -z " + shell_quote(m_archive)),
              0);
    unzip_call some;
    EXPECT_EQ(some.run({"", "-z", m_archive}), 0u);
    ASSERT_EQ(some.of(TARN_MSG_COMMENT).size(), 1u);
    // Info-ZIP stores the line end as CR LF.
    EXPECT_EQ(some.of(TARN_MSG_COMMENT)[0].text, "Release 1.2\r\nall files");
}

// Runs of zeros become holes, so a file's size on disk has to come out right however its data
// end; files also come back in the right folders when the archive goes back and forth between them.
TEST_F(Extracting, ZeroRunsAndFolderChangesReadBackExactly)
{
    const std::string zeros(200000, '\0');
    const std::vector<std::pair<std::string, std::string>> files = {
        {"p/tail-zeros", "abc" + zeros},
        {"q/all-zeros", zeros},
        {"p/middle", "abc" + zeros + "xyz"},
        {"q/deep/empty", ""},
        {"p/small", "small"},
    };
    fs::path tree = m_dir / "zeros";
    std::string names;
    for (const auto& [name, content] : files) {
        write_file(tree / name, content);
        names += " " + shell_quote(name);
    }
    std::string archive = (m_dir / "zeros.zip").string();
    ASSERT_EQ(run_shell("cd " + shell_quote(tree.string()) + " && zip -q " + shell_quote(archive) +
                        names),
              0);
    for (int round = 0; round < 2; ++round) { // the second round replaces every file
        unzip_call call;
        ASSERT_EQ(call.run({"", "-o", archive, "-d", m_out.string()}), 0u);
        for (const auto& [name, content] : files)
            EXPECT_EQ(read_file(m_out / name), content) << name << " round " << round;
    }
}

TEST_F(Extracting, EntryInterfaceRules)
{
    const char* args[] = {"", "-v", m_archive.c_str()};
    EXPECT_EQ(tarnunzip(99, 3, args, nullptr, nullptr), 500u);
    EXPECT_EQ(tarnunzip(TARN_INTERFACE_VERSION, 3, args, nullptr, nullptr), 0u); // no callback
    EXPECT_EQ(unzip({"", "-q", m_archive}), 400u);
    EXPECT_EQ(unzip({"", "-v"}), 400u);
    EXPECT_EQ(unzip({"", "-v", "-t", m_archive}), 400u);
    EXPECT_EQ(unzip({"", m_archive, "-d"}), 400u);
    EXPECT_EQ(tarnunzip(TARN_INTERFACE_VERSION, 0, nullptr, nullptr, nullptr), 400u);
    EXPECT_EQ(unzip({"", "-!", "-v", m_archive}), 0u); // -! on a normal archive
}

} // namespace
