// Failure without loss: whatever stops a change, the archive is byte for byte what it was.
#include "zip_test_fixture.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace tarn_test {

namespace {

// Runs a program with its output thrown away, optionally killed at a named stage; its wait status.
int run_quietly(const char* program, const std::vector<std::string>& args, const char* crash_at)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        if (crash_at) ::setenv("WINTARN_TEST_CRASH_AT", crash_at, 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Runs the tarnzip program; the signal that ended it, or 0 when it exited.
int run_program_killed_by(const std::vector<std::string>& args, const std::string& crash_at)
{
    int status = run_quietly(TARNZIP_PROGRAM, args, crash_at.c_str());
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Runs a program; its exit status, or -1 when a signal ended it.
int run_program(const char* program, const std::vector<std::string>& args)
{
    int status = run_quietly(program, args, nullptr);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Names in the folder other than the ones the test made: temporaries, journals.
std::vector<std::string> leftovers(const fs::path& folder, const std::set<std::string>& expected)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string n = e.path().filename().string();
        if (!expected.count(n)) out.push_back(n);
    }
    return out;
}

// A small tmpfs, so the disk really fills up. Tests run as root; elsewhere they are skipped.
class small_disk
{
public:
    explicit small_disk(const fs::path& where, const char* size) : m_where(where)
    {
        fs::create_directories(where);
        std::string options = std::string("size=") + size;
        m_mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~small_disk()
    {
        if (m_mounted) ::umount2(m_where.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    fs::path m_where;
    bool m_mounted = false;
};

} // namespace

using tarnzip_safety = zip_test;

TEST_F(tarnzip_safety, AStopFromTheCallbackLeavesTheArchiveAsItWas)
{
    for (int i = 0; i < 4; ++i)
        put("f" + std::to_string(i) + ".txt", sample_text(30000, i));
    ASSERT_EQ(zip({"s.zip", "f0.txt", "f1.txt"}), 0u);
    const std::string before = read_file("s.zip");
    struct stop
    {
        const char* what;
        std::vector<std::string> args;
        std::int32_t at;
    };
    const stop stops[] = {
        {"append in place, at the second new entry",
         {"s.zip", "f2.txt", "f3.txt"},
         TARN_MSG_ADDING},
        {"rewrite, at a replaced entry's progress",
         {"s.zip", "f3.txt", "f1.txt"},
         TARN_MSG_UPDATING},
        {"delete, at its second entry", {"-d", "s.zip", "f*"}, TARN_MSG_DELETING},
    };
    for (const stop& s : stops) {
        SCOPED_TRACE(s.what);
        zip_call call;
        int seen = 0;
        call.stop_when = [&](const zip_message& m) {
            return m.code == s.at && ++seen == (s.at == TARN_MSG_UPDATING ? 1 : 2);
        };
        EXPECT_EQ(zip(s.args, &call), 190u);
        EXPECT_EQ(read_file("s.zip"), before);
        EXPECT_EQ(leftovers(dir(), {"s.zip", "f0.txt", "f1.txt", "f2.txt", "f3.txt"}),
                  std::vector<std::string>{});
    }
}

TEST_F(tarnzip_safety, ASecondWriterGets180AtOnce)
{
    put("a.txt", "a");
    ASSERT_EQ(zip({"l.zip", "a.txt"}), 0u);
    const std::string before = read_file("l.zip");
    int held = ::open("l.zip", O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    zip_call comment_call;
    comment_call.comment = "x";
    EXPECT_EQ(zip({"l.zip", "a.txt"}), 180u);
    EXPECT_EQ(zip({"-d", "l.zip", "a.txt"}), 180u);
    EXPECT_EQ(zip({"-z", "l.zip"}, &comment_call), 180u);
    EXPECT_EQ(zip({"-F", "l.zip"}), 180u);
    EXPECT_EQ(read_file("l.zip"), before);
    ::close(held);
    EXPECT_EQ(zip({"-d", "l.zip", "a.txt"}), 0u);
}

TEST_F(tarnzip_safety, AFullDiskLeavesTheArchiveAsItWas)
{
    small_disk disk(dir() / "disk", "3m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    put("disk/a.txt", sample_text(400000, 1));
    put("disk/b.bin", noise(1200000, 2));
    ASSERT_EQ(zip({"disk/d.zip", "disk/a.txt", "disk/b.bin"}), 0u);
    const std::string before = read_file("disk/d.zip");
    put("big.bin", noise(2000000, 3)); // more than the disk has left
    put("b.bin", noise(1200000, 4));
    struct when
    {
        const char* what;
        std::vector<std::string> args;
    };
    const when cases[] = {
        {"append in place", {"-j", "disk/d.zip", "big.bin"}},
        {"rewrite (a replaced entry)", {"-j", "disk/d.zip", "b.bin"}},
        {"rewrite (a delete)", {"-d", "disk/d.zip", "disk/a.txt"}},
    };
    for (const when& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zip(c.args), 150u);
        EXPECT_EQ(read_file("disk/d.zip"), before);
        EXPECT_EQ(leftovers(dir() / "disk", {"a.txt", "b.bin", "d.zip"}),
                  std::vector<std::string>{});
    }
    EXPECT_TRUE(unzip_tests("disk/d.zip"));
}

TEST_F(tarnzip_safety, TheTemporaryFolderServesWhenTheArchiveDiskMayLackRoom)
{
    small_disk disk(dir() / "disk", "3m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    fs::create_directories("spare");
    put("r.bin", noise(1000000, 1));
    ASSERT_EQ(zip({"-j", "disk/b.zip", "r.bin"}), 0u);
    // The estimate (old archive plus new data) exceeds what is free beside the archive; the new
    // archive is written in the -b folder, then copied beside it and renamed over it.
    // Stopped just before its rename, the run shows where it wrote.
    put("r.bin", noise(1400000, 2));
    const std::string spare = (dir() / "spare").string(), archive = (dir() / "disk/b.zip").string();
    const std::string r = (dir() / "r.bin").string();
    EXPECT_EQ(run_program_killed_by({"-j", "-b", spare, archive, r}, "temp-written"), SIGKILL);
    EXPECT_EQ(leftovers(dir() / "spare", {}).size(), 1u);
    EXPECT_EQ(leftovers(dir() / "disk", {"b.zip"}), std::vector<std::string>{});
    EXPECT_EQ(zip({"-j", "-b", spare, "disk/b.zip", "r.bin"}), 0u);
    EXPECT_EQ(entry_text("disk/b.zip", "r.bin"), read_file("r.bin"));
    EXPECT_EQ(leftovers(dir() / "disk", {"b.zip"}), std::vector<std::string>{});
    EXPECT_EQ(leftovers(dir() / "spare", {}), std::vector<std::string>{});
}

TEST_F(tarnzip_safety, UnreadableSourcesAreSkippedAndTheRestIsAdded)
{
    // As root, permission bits do not stop reading. Sources that really cannot be read: a FIFO
    // named outright (never opened for reading, it would block), and files that vanish or become
    // FIFOs between the check and the read (while the count message is being answered).
    put("a.txt", sample_text(10000, 1));
    put("b.txt", sample_text(10000, 2));
    put("c.txt", sample_text(10000, 3));
    put("d.txt", sample_text(10000, 4));
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    zip_call call;
    call.stop_when = [](const zip_message& m) {
        if (m.code == TARN_MSG_COUNT) {
            fs::remove("b.txt");
            fs::remove("c.txt");
            ::mkfifo("c.txt", 0644);
        }
        return false;
    };
    EXPECT_EQ(zip({"u.zip", "a.txt", "pipe", "b.txt", "c.txt", "d.txt", "missing.txt"}, &call),
              40u);
    auto skips = call.skips();
    std::sort(skips.begin(), skips.end());
    EXPECT_EQ(skips, (std::vector<std::pair<std::string, int>>{
                         {"b.txt", 0}, {"c.txt", 4}, {"missing.txt", 0}, {"pipe", 4}}));
    EXPECT_EQ(listing("u.zip"), "a.txt\nd.txt\n");
    EXPECT_TRUE(unzip_tests("u.zip"));
    EXPECT_TRUE(sevenzip_tests("u.zip"));
    EXPECT_EQ(run_shell("python3 -m zipfile -t u.zip >/dev/null 2>&1"), 0);
    // A skip costs that file alone: every other file was read, compressed and written once.
    const std::vector<std::string> done = call.names(TARN_MSG_DONE);
    for (const char* name : {"a.txt", "d.txt"})
        EXPECT_EQ(std::count(done.begin(), done.end(), name), 1) << name;

    // The same in an archive that exists: the change is appended, without the vanished file.
    put("b.txt", sample_text(10000, 2));
    put("e.txt", sample_text(10000, 5));
    zip_call again;
    again.stop_when = [](const zip_message& m) {
        if (m.code == TARN_MSG_COUNT) fs::remove("b.txt");
        return false;
    };
    EXPECT_EQ(zip({"u.zip", "b.txt", "e.txt"}, &again), 40u);
    EXPECT_EQ(listing("u.zip"), "a.txt\nd.txt\ne.txt\n");
    EXPECT_TRUE(unzip_tests("u.zip"));
    EXPECT_TRUE(sevenzip_tests("u.zip"));
}

TEST_F(tarnzip_safety, AKilledAppendIsUndoneByTheNextOperation)
{
    put("a.txt", sample_text(100000, 1));
    put("b.txt", sample_text(300000, 2));
    put("c.txt", sample_text(300000, 3));
    ASSERT_EQ(zip({"k.zip", "a.txt"}), 0u);
    const std::string before = read_file("k.zip");
    const std::string archive = (dir() / "k.zip").string();
    for (const char* stage : {"journal-saved", "entry-written", "directory-written", "committed"}) {
        for (const bool reader_next : {false, true}) {
            SCOPED_TRACE(std::string(stage) +
                         (reader_next ? ", then a listing" : ", then a delete"));
            EXPECT_EQ(run_program_killed_by({archive, "b.txt", "c.txt"}, stage), SIGKILL);
            EXPECT_TRUE(fs::exists(archive + ".tarn-journal"));
            // Whatever the next operation is, reading or writing, it first puts the old archive
            // back.
            if (reader_next)
                EXPECT_EQ(run_program(TARNUNZIP_PROGRAM, {"-v", archive}), 0);
            else
                EXPECT_EQ(zip({"-d", "k.zip", "no-such-entry"}), 40u); // reported, nothing changed
            EXPECT_EQ(read_file("k.zip"), before);
            EXPECT_FALSE(fs::exists(archive + ".tarn-journal"));
        }
    }
    // A new archive killed before its rename leaves no archive, only files the next run removes.
    EXPECT_EQ(run_program_killed_by({(dir() / "n.zip").string(), "b.txt"}, "temp-written"),
              SIGKILL);
    EXPECT_FALSE(fs::exists("n.zip"));
    EXPECT_EQ(zip({"n.zip", "missing.txt"}), 40u); // and a failed one leaves none either
    EXPECT_FALSE(fs::exists("n.zip"));
    EXPECT_EQ(leftovers(dir(), {"a.txt", "b.txt", "c.txt", "k.zip"}), std::vector<std::string>{});

    // A rewrite killed before its rename leaves only a temporary file, removed next time.
    EXPECT_EQ(run_program_killed_by({"-d", archive, "a.txt"}, "temp-written"), SIGKILL);
    EXPECT_EQ(read_file("k.zip"), before);
    EXPECT_EQ(leftovers(dir(), {"a.txt", "b.txt", "c.txt", "k.zip"}).size(), 1u);
    EXPECT_EQ(zip({"k.zip", "b.txt"}), 0u);
    EXPECT_EQ(leftovers(dir(), {"a.txt", "b.txt", "c.txt", "k.zip"}), std::vector<std::string>{});
    EXPECT_TRUE(unzip_tests("k.zip"));
}

TEST_F(tarnzip_safety, RefusedCallsChangeNothing)
{
    put("a.txt", "a");
    ASSERT_EQ(zip({"r.zip", "a.txt"}), 0u);
    const std::string before = read_file("r.zip");
    put("b.txt", "b");
    for (const char* sw : {"-&", "-K"})
        EXPECT_EQ(zip({sw, "r.zip", "b.txt"}), 400u) << sw;
    EXPECT_EQ(zip({"-!", "-d", "r.zip", "a.txt"}), 400u); // a split set is only ever added to
    EXPECT_EQ(zip({"-s", "1k", "r.zip", "b.txt"}), 400u); // no room for a local header
    EXPECT_EQ(zip({"-e", "r.zip", "b.txt"}), 400u);       // encryption without a password
    EXPECT_EQ(zip({"-d", "-F", "r.zip"}), 400u);
    const char* args[] = {"", "r.zip", "b.txt"};
    EXPECT_EQ(tarnzip(99, 3, args, nullptr, nullptr), 500u);
    EXPECT_EQ(read_file("r.zip"), before);
}

// The central directory points a.txt into b.bin's data. Copying b.bin as it stands would carry
// the bytes from a.txt's supposed start on as a new local record and cut b.bin short: whichever
// entry is deleted, the change is refused with 160 and nothing is written.
TEST_F(tarnzip_safety, DeleteRefusesAnEntryPointedIntoAnother)
{
    put("a.txt", sample_text(3000, 1));
    put("b.bin", noise(20000, 2));
    put("c.txt", sample_text(3000, 3));
    ASSERT_EQ(run_shell("zip -q -0 o.zip a.txt b.bin c.txt"), 0);
    std::string z = read_file("o.zip");
    const std::size_t record = z.find(std::string("PK\1\2", 4)); // a.txt's comes first
    ASSERT_EQ(z.substr(record + 46, 5), "a.txt");
    const std::uint32_t inside_b = static_cast<std::uint32_t>(z.find("b.bin") + 1000);
    for (int i = 0; i < 4; ++i)
        z[record + 42 + i] = static_cast<char>(inside_b >> (8 * i));
    for (const char* name : {"a.txt", "c.txt"}) {
        SCOPED_TRACE(name);
        put("o.zip", z);
        zip_call call;
        EXPECT_EQ(zip({"-d", "o.zip", name}, &call), 160u);
        EXPECT_EQ(read_file("o.zip"), z);
        EXPECT_TRUE(call.names(TARN_MSG_DELETING).empty());
        EXPECT_EQ(leftovers(dir(), {"o.zip", "a.txt", "b.bin", "c.txt"}),
                  std::vector<std::string>{});
    }
}

} // namespace tarn_test
