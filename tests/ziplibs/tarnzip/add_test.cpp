// Adding: what the peers read back, and which files become which entries.
#include "cdscan.h"
#include "zip_test_fixture.h"

#include <fcntl.h>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace tarn_test {

namespace {

constexpr std::int64_t odd_time = 1700000001; // an odd second: DOS time alone cannot hold it

// A file to create: its relative path and its content.
struct sample_file
{
    std::string path;
    std::string content;
};

// Five files: a large text, incompressible noise, an empty file, a non-ASCII folder and name, and
// an uppercase suffix.
std::vector<sample_file> sample_files()
{
    return {{"docs/report.txt", sample_text(200000, 1)},
            {"docs/noise.bin", noise(70000, 2)},
            {"docs/empty.txt", ""},
            {"Grüße/ünïcödé.txt", sample_text(3000, 3)},
            {"top.TXT", sample_text(9000, 4)}};
}

void write_samples(const std::vector<sample_file>& files)
{
    // Dates follow the list order: odd_time, then +3601 s each, so the third file gets 1700007203.
    std::int64_t t = odd_time;
    for (const sample_file& f : files) {
        put(f.path, f.content);
        set_mtime(f.path, t);
        t += 3601;
    }
}

// The raw compressed bytes of one entry, by our own scan.
std::string raw_entry(const std::string& archive, const std::string& name)
{
    // The scan status is not checked here; an entry that is not found gives an empty string.
    int fd = ::open(archive.c_str(), O_RDONLY);
    tarn::cd_archive a;
    tarn::scan_archive(fd, a);
    ::close(fd);
    // data_offset and compressed_size from the scan locate the entry's bytes inside the whole
    // archive read as a string.
    for (const tarn::cd_entry& e : a.entries)
        if (e.name == name) return read_file(archive).substr(e.data_offset, e.compressed_size);
    return {};
}

} // namespace

using tarnzip_add = zip_test;

// Every variant rebuilds t.zip from the same dated samples, then checks it with unzip, 7-Zip and
// an unzip extraction.
TEST_F(tarnzip_add, ArchivesPassTheTestsOfUnzipAndSevenZipAndRestoreTimes)
{
    struct variant
    {
        const char* what;
        std::vector<std::string> switches;
        std::string password;
        std::vector<std::string> stored_names; // in archive order (empty: not checked)
        std::vector<std::string> names = {};   // empty: every sample file by name
    };
    const std::vector<variant> variants = {
        {"deflate, level 6", {"-6"}, "", {}},
        {"stored", {"-0"}, "", {}},
        {"level 9", {"-9"}, "", {}},
        {"names only",
         {"-j"},
         "",
         {"report.txt", "noise.bin", "empty.txt", "ünïcödé.txt", "top.TXT"}},
        {"stored suffixes", {"-n", ".bin;.txt"}, "", {}},
        {"folders too", {"-D", "-r"}, "", {}, {"docs", "Grüße", "top.TXT"}},
        {"encrypted", {"-e"}, "pässword", {}},
    };
    auto files = sample_files();
    write_samples(files);
    for (const variant& v : variants) {
        SCOPED_TRACE(v.what);
        fs::remove("t.zip");
        std::vector<std::string> args = v.switches;
        args.push_back("t.zip");
        // With no names given, every sample path is added; otherwise only the given names
        // (folders) are, and the insert adds nothing in the first case.
        if (v.names.empty())
            for (const sample_file& f : files)
                args.push_back(f.path);
        args.insert(args.end(), v.names.begin(), v.names.end());
        // The third argument carries the password used by -e; it is empty for the plain variants.
        ASSERT_EQ(zip(args, nullptr, v.password), 0u);
        EXPECT_TRUE(unzip_tests("t.zip", v.password));
        EXPECT_TRUE(sevenzip_tests("t.zip", v.password));
        if (!v.stored_names.empty()) {
            std::string want;
            for (const std::string& n : v.stored_names)
                want += n + "\n";
            EXPECT_EQ(listing("t.zip"), want);
        }
        // The folders variant must store docs as a folder entry of its own.
        if (!v.names.empty()) {
            EXPECT_NE(listing("t.zip").find("docs/\n"), std::string::npos);
        }
        // unzip restores contents and times, to the second.
        fs::remove_all("out");
        // Info-ZIP unzip gets the password with -P only for the encrypted variant.
        std::string p = v.password.empty() ? "" : " -P " + shell_quote(v.password);
        ASSERT_EQ(run_shell("unzip -qq -o" + p + " t.zip -d out"), 0);
        for (const sample_file& f : files) {
            // Only the names-only variant has -j first, and it restores files by file name alone;
            // every variant has at least one switch.
            fs::path back = fs::path("out") / (v.switches[0] == "-j" ? fs::path(f.path).filename()
                                                                     : fs::path(f.path));
            EXPECT_EQ(read_file(back), f.content) << f.path;
            // Matching to the second holds only if the stored time keeps the odd second that DOS
            // time cannot.
            EXPECT_EQ(mtime_of(back), mtime_of(f.path)) << f.path;
        }
    }
    // -n stored what it names without compressing it, and nothing else.
    fs::remove("t.zip");
    // noise.bin matches .bin and must be stored (method 0); report.txt does not and is deflated
    // (method 8), in the order given.
    ASSERT_EQ(zip({"-n", ".bin", "t.zip", "docs/noise.bin", "docs/report.txt"}), 0u);
    int fd = ::open("t.zip", O_RDONLY);
    tarn::cd_archive a;
    ASSERT_EQ(tarn::scan_archive(fd, a), tarn::scan_status::ok);
    ::close(fd);
    EXPECT_EQ(a.entries[0].method, 0);
    EXPECT_EQ(a.entries[1].method, 8);
}

TEST_F(tarnzip_add, AddUpdateAndFreshenFollowTheFileDates)
{
    struct action
    {
        std::vector<std::string> switches;
        std::vector<std::string> replaced, added;
        std::uint32_t result;
    };
    // Plain add replaces a.txt and b.txt and adds c.txt; -u replaces only the newer a.txt and adds
    // c.txt; -f replaces a.txt and adds nothing.
    const action actions[] = {
        {{}, {"a.txt", "b.txt"}, {"c.txt"}, 0},
        {{"-u"}, {"a.txt"}, {"c.txt"}, 0},
        {{"-f"}, {"a.txt"}, {}, 0},
    };
    for (const action& act : actions) {
        SCOPED_TRACE(act.switches.empty() ? "add" : act.switches[0]);
        fs::remove("u.zip");
        put("a.txt", "old a");
        put("b.txt", sample_text(50000, 7));
        set_mtime("a.txt", odd_time);
        set_mtime("b.txt", odd_time);
        // b.txt is written by Info-ZIP at level 9, so a recompression would show.
        ASSERT_EQ(run_shell("zip -q -9 u.zip a.txt b.txt"), 0);
        // The level-9 bytes Info-ZIP wrote for b.txt, kept to prove later that the entry was
        // copied rather than compressed again.
        std::string b_raw = raw_entry("u.zip", "b.txt");
        put("a.txt", "new a");
        set_mtime("a.txt", odd_time + 100);
        set_mtime("b.txt", odd_time + 1); // within the two-second tolerance: not newer
        put("c.txt", "new c");

        zip_call call;
        std::vector<std::string> args = act.switches;
        for (const char* n : {"u.zip", "a.txt", "b.txt", "c.txt"})
            args.push_back(n);
        EXPECT_EQ(zip(args, &call), act.result);
        EXPECT_EQ(call.names(TARN_MSG_UPDATING), act.replaced);
        EXPECT_EQ(call.names(TARN_MSG_ADDING), act.added);
        EXPECT_EQ(entry_text("u.zip", "a.txt"), "new a");
        // c.txt must be listed exactly when the action adds it.
        EXPECT_EQ(listing("u.zip").find("c.txt") != std::string::npos, !act.added.empty());
        if (std::find(act.replaced.begin(), act.replaced.end(), "b.txt") == act.replaced.end()) {
            EXPECT_EQ(raw_entry("u.zip", "b.txt"), b_raw); // copied raw, not recompressed
        }
        EXPECT_TRUE(unzip_tests("u.zip"));
    }
    // Nothing newer to freshen: nothing to do, nothing written.
    std::string before = read_file("u.zip");
    // u.zip is left by the -f action, so a.txt already carries its newer date and b.txt is within
    // tolerance: result 10.
    EXPECT_EQ(zip({"-f", "u.zip", "a.txt", "b.txt"}), 10u);
    EXPECT_EQ(read_file("u.zip"), before);
}

TEST_F(tarnzip_add, SelectsFilesByMasksWalksDatesAndHiddenNames)
{
    put("dir/x.txt", "x");
    put("dir/A/y.txt", "y");
    put("dir/A/B/z.txt", "z");
    put("dir/A/B/skip.log", "log");
    put("dir/.hidden/h.txt", "h");
    put("dir/A/.dot.txt", "dot");
    put("old.txt", "old");
    set_mtime("old.txt", 978307200); // 2001-01-01
    struct selection
    {
        const char* what;
        std::vector<std::string> args;
        std::string entries;
    };
    // Each row's entries string lists the names s.zip must hold, one per line.
    const selection selections[] = {
        // The explorer's recursion: the chosen files, then one mask per subfolder, deepest first;
        // the walk meets B's files again through A's mask, and each is stored once.
        {"subfolder masks",
         {"-r", "s.zip", "dir/x.txt", "dir/A/B/*.*", "dir/A/*.*"},
         "dir/x.txt\ndir/A/B/z.txt\ndir/A/B/skip.log\ndir/A/y.txt\n"},
        {"named twice", {"s.zip", "dir/A/y.txt", "dir/A/*.*", "dir/A/y.txt"}, "dir/A/y.txt\n"},
        {"mask without -r stays in its folder", {"s.zip", "dir/A/*.txt"}, "dir/A/y.txt\n"},
        {"hidden with -S", {"-S", "s.zip", "dir/A/*.txt"}, "dir/A/y.txt\ndir/A/.dot.txt\n"},
        {"hidden named outright", {"s.zip", "dir/A/.dot.txt"}, "dir/A/.dot.txt\n"},
        {"walk without hidden folders",
         {"-r", "s.zip", "dir", "-x", "*.log"},
         "dir/x.txt\ndir/A/y.txt\ndir/A/B/z.txt\n"},
        {"include patterns",
         {"-r", "s.zip", "dir", "-i", "*/z.*", "*/x.*"},
         "dir/x.txt\ndir/A/B/z.txt\n"},
        {"from date", {"-t", "010120", "s.zip", "old.txt", "dir/x.txt"}, "dir/x.txt\n"},
    };
    for (const selection& s : selections) {
        SCOPED_TRACE(s.what);
        fs::remove("s.zip");
        zip_call call;
        ASSERT_EQ(zip(s.args, &call), 0u);
        std::string got = listing("s.zip");
        // Walk order follows the file system; compare as sets where a walk is involved.
        auto lines = [](const std::string& text) {
            std::multiset<std::string> out;
            std::size_t start = 0, nl;
            while ((nl = text.find('\n', start)) != std::string::npos) {
                out.insert(text.substr(start, nl - start));
                start = nl + 1;
            }
            return out;
        };
        EXPECT_EQ(lines(got), lines(s.entries));
        ASSERT_FALSE(call.messages.empty());
        // The first message must be the count, equal to the number of entries the archive ends up
        // with.
        EXPECT_EQ(call.messages[0].code, TARN_MSG_COUNT);
        EXPECT_EQ(static_cast<std::size_t>(call.messages[0].count), lines(s.entries).size());
    }
}

TEST_F(tarnzip_add, NamesRepeatedAfterDroppingPathsChangeNothing)
{
    put("one/same.txt", "1");
    put("two/same.txt", "2");
    put("keep.txt", "k");
    ASSERT_EQ(zip({"k.zip", "keep.txt"}), 0u);
    std::string before = read_file("k.zip");
    // Under -j both files would be stored as same.txt: result 370, k.zip stays byte for byte as
    // before.
    EXPECT_EQ(zip({"-j", "k.zip", "one/same.txt", "two/same.txt"}), 370u);
    EXPECT_EQ(read_file("k.zip"), before);
    // The same clash while creating leaves no new.zip behind.
    EXPECT_EQ(zip({"-j", "new.zip", "one/same.txt", "two/same.txt"}), 370u);
    EXPECT_FALSE(fs::exists("new.zip"));
}

TEST_F(tarnzip_add, MoveRemovesExactlyTheAddedSourcesOnceTheArchiveIsComplete)
{
    put("tree/a.txt", "a");
    put("tree/sub/b.txt", "b");
    put("tree/sub/c.log", "c");
    put("other.txt", "o");
    put("old.txt", "unchanged");
    set_mtime("old.txt", odd_time);
    ASSERT_EQ(zip({"m.zip", "old.txt"}), 0u);

    zip_call call;
    // Only sources actually added are removed: tree's .txt files go, the excluded log and the
    // up-to-date old.txt stay.
    EXPECT_EQ(zip({"-u", "-m", "-r", "m.zip", "tree", "old.txt", "-x", "*.log"}, &call), 0u);
    EXPECT_TRUE(unzip_tests("m.zip"));
    EXPECT_FALSE(fs::exists("tree/a.txt"));
    EXPECT_FALSE(fs::exists("tree/sub/b.txt"));
    EXPECT_TRUE(fs::exists("tree/sub/c.log")); // excluded: not added, so not removed
    EXPECT_TRUE(fs::exists("old.txt"));        // up to date: not added, so not removed
    EXPECT_TRUE(fs::exists("other.txt"));

    put("gone/x.txt", "x");
    ASSERT_EQ(zip({"-m", "-r", "m.zip", "gone"}), 0u);
    EXPECT_FALSE(fs::exists("gone")); // emptied by the move

    // The archive inside a folder that -m would take away.
    put("box/y.txt", "y");
    std::string before = read_file("m.zip");
    fs::rename("m.zip", "box/m.zip");
    // Moving box would take away the archive inside it: result 350, the archive is unchanged and
    // y.txt stays.
    EXPECT_EQ(zip({"-m", "-r", "box/m.zip", "box"}), 350u);
    EXPECT_EQ(read_file("box/m.zip"), before);
    EXPECT_TRUE(fs::exists("box/y.txt"));
}

TEST_F(tarnzip_add, MessagesComeInEntryOrderOnTheCallingThread)
{
    std::vector<std::string> names;
    // Twelve files growing by 7000 bytes each, so entries differ in size and compression time.
    for (int i = 0; i < 12; ++i) {
        names.push_back("f" + std::to_string(i) + ".txt");
        put(names.back(), sample_text(20000 + 7000 * i, i));
    }
    zip_call call;
    std::vector<std::string> args = {"o.zip"};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_EQ(zip(args, &call), 0u);
    EXPECT_EQ(call.names(TARN_MSG_ADDING), names);
    EXPECT_EQ(call.names(TARN_MSG_DONE), names);
    // Every callback must arrive on the test's own thread, which is the thread that called zip.
    for (const zip_message& m : call.messages)
        EXPECT_EQ(m.thread, std::this_thread::get_id());
    // Each entry: started, then its final record, before the next one starts.
    std::string current;
    for (const zip_message& m : call.messages) {
        if (m.code == TARN_MSG_ADDING) {
            // An ADDING while another entry is still open means messages of two entries
            // interleaved.
            EXPECT_TRUE(current.empty()) << m.name;
            current = m.name;
        } else if (m.code == TARN_MSG_DONE) {
            EXPECT_EQ(m.name, current);
            // Sample text compresses, so each final record must show a positive ratio and fewer
            // compressed bytes than the entry's size.
            EXPECT_GT(m.ratio, 0);
            EXPECT_LT(m.compressed, m.size);
            current.clear();
        }
    }
}

} // namespace tarn_test
