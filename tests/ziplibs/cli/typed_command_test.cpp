// tarnzip and tarnunzip typed as people type zip and unzip: grouped switches, switches after the
// archive, "--", archive names without ".zip", one message per cause of a refusal, and the exit
// statuses unzip gives for the same archives.
#include "program_run.h"
#include "run_outcome.h"
#include "zip_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// run_program takes both of these as paths to execute.
const std::string tarnunzip = TARNUNZIP_PROGRAM;
const std::string tarnzip = TARNZIP_PROGRAM;

void write_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class TypedCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("WINTARN_TEST_TMP");
        fs::path root = base ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "typed-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // All files sit directly in dir, the working folder of every run, so relative names match
        // what zip and unzip would be typed with; -dash.txt exists to test "--".
        write_file(dir / "a.txt", "a\n");
        write_file(dir / "sub/deep.txt", "deep\n");
        write_file(dir / "sub/skip.log", "log\n");
        write_file(dir / "-dash.txt", "dash\n");
        // k.zip, made by Info-ZIP, holds a.txt and sub/deep.txt and is what the reading tests
        // open.
        ASSERT_EQ(run("/usr/bin/zip", {"-q", "k.zip", "a.txt", "sub/deep.txt"}).exit_status, 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    program_result run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input = {})
    {
        return run_program(program, args, input, dir.string());
    }

    // The stored names of an archive in dir, as unzip lists them, without folder entries (zip
    // adds them by default, tarnzip only with -D).
    std::set<std::string> stored(const std::string& archive)
    {
        // unzip -Z1 prints one stored name per line and nothing else.
        const auto listed = run("/usr/bin/unzip", {"-Z1", archive});
        std::set<std::string> names;
        std::istringstream lines(listed.out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.back() != '/') names.insert(line);
        return names;
    }

    fs::path dir;
};

TEST_F(TypedCommands, TarnunzipReadsWhatUnzipReadsWithItsExitStatus)
{
    // A folder named as typed does not hide the archive with the suffix.
    fs::create_directories(dir / "k");
    fs::create_directories(dir / "peer/k");
    struct row
    {
        std::vector<std::string> args;
        int status;
        std::string says; // in standard output
    };
    // Rows cover grouped switches, "--", an archive name without .zip, -d before or after the
    // archive, and -oqd, where d takes the next word. A name that matches nothing still extracts
    // or tests the rest and exits 11.
    const row rows[] = {
        {{"-tq", "k.zip"}, 0, "No errors detected"},
        {{"-qt", "--", "k.zip"}, 0, "No errors detected"},
        {{"-tq", "k"}, 0, "No errors detected"},
        {{"-d", "out1", "k.zip"}, 0, "inflating: a.txt"},
        {{"k.zip", "-d", "out2"}, 0, "inflating: sub/deep.txt"},
        {{"-oqd", "out3", "k"}, 0, ""},
        {{"-t", "k.zip", "a.txt", "nosuch"}, 11, "caution: filename not matched:  nosuch"},
        {{"-l", "k.zip", "nosuch"}, 11, "caution: filename not matched:  nosuch"},
        {{"k.zip", "a.txt", "nosuch", "-d", "out4"}, 11, "caution: filename not matched:  nosuch"},
    };
    for (const row& r : rows) {
        std::string typed;
        for (const auto& a : r.args)
            typed += a + ' ';
        SCOPED_TRACE(typed);
        const auto ours = run(tarnunzip, r.args);
        EXPECT_EQ(ours.exit_status, r.status) << ours.out << ours.err;
        EXPECT_TRUE(contains(ours.out, r.says)) << ours.out;
        // unzip reruns the same words in peer, on a fresh copy of k.zip, so its out folders and
        // its k folder never touch the tarnunzip results.
        fs::create_directories(dir / "peer");
        fs::copy_file(dir / "k.zip", dir / "peer/k.zip", fs::copy_options::overwrite_existing);
        const auto peer = run_program("/usr/bin/unzip", r.args, {}, (dir / "peer").string());
        EXPECT_EQ(peer.exit_status, r.status) << "unzip differs: " << peer.out << peer.err;
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "out1/sub/deep.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out2/a.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out3/sub/deep.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out4/a.txt"));

    // -j shows each file under the name it is written as.
    const auto junked = run(tarnunzip, {"-oj", "k.zip", "-d", "flat"});
    EXPECT_EQ(junked.exit_status, 0) << junked.err;
    EXPECT_TRUE(contains(junked.out, "  inflating: deep.txt\n")) << junked.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "flat/deep.txt"));
    // No -o this time, so the existing flat/deep.txt raises the replace question under its junked
    // name, and the n answer keeps it.
    const auto again = run(tarnunzip, {"-j", "k.zip", "sub/deep.txt", "-d", "flat"}, "n\n");
    EXPECT_EQ(again.exit_status, 0) << again.err;
    EXPECT_TRUE(contains(again.err, "replace deep.txt? ")) << again.err;
}

TEST_F(TypedCommands, TarnzipTakesSwitchesAsZipDoes)
{
    struct row
    {
        std::vector<std::string> args;
        std::string archive; // the archive zip and tarnzip write
    };
    // Rows cover grouped switches, switches and a compression level after the archive, a name to
    // which .zip is added, "--" before a name that starts with a dash, and -x exclusion.
    const row rows[] = {
        {{"-rq", "grouped.zip", "sub"}, "grouped.zip"},
        {{"after.zip", "-r9", "sub", "-q"}, "after.zip"},
        {{"-q", "nosuffix", "a.txt"}, "nosuffix.zip"},
        {{"-q", "dashed.zip", "--", "-dash.txt"}, "dashed.zip"},
        {{"-r", "excluded.zip", "sub", "-x", "*.log", "-q"}, "excluded.zip"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.archive);
        const auto ours = run(tarnzip, r.args);
        EXPECT_EQ(ours.exit_status, 0) << ours.out << ours.err;
        // Every row includes -q, so nothing may reach standard output.
        EXPECT_EQ(ours.out, "") << "quiet";
        const std::set<std::string> our_names = stored(r.archive);
        // Moving tarnzip's archive aside makes zip write a new archive rather than update the one
        // just made.
        fs::rename(dir / r.archive, dir / ("ours-" + r.archive));
        ASSERT_EQ(run("/usr/bin/zip", r.args).exit_status, 0);
        EXPECT_EQ(our_names, stored(r.archive));
        EXPECT_FALSE(our_names.empty());
    }
}

TEST_F(TypedCommands, EachRefusalSaysItsCause)
{
    fs::create_directories(dir / "folder.zip");
    struct row
    {
        // A reference is enough because both program paths are namespace-level strings that
        // outlive the table.
        const std::string& program;
        std::vector<std::string> args;
        int status;
        std::string says; // in standard error
    };
    // Usage errors exit 40 even when the cause is found inside a group such as -tK or -on; only an
    // archive that is not found exits 10, and its message lists the name as typed and with each
    // suffix tried.
    const row rows[] = {
        {tarnunzip, {"-K", "k.zip"}, 40, "unknown switch -K"},
        {tarnunzip, {"-tK", "k.zip"}, 40, "unknown switch -K"},
        {tarnunzip, {"-o", "-n", "k.zip"}, 40, "-o (overwrite) and -n (never overwrite)"},
        {tarnunzip, {"-on", "k.zip"}, 40, "-o (overwrite) and -n (never overwrite)"},
        {tarnunzip, {"-t", "folder.zip"}, 40, "folder.zip is a folder, not a zip archive"},
        {tarnunzip,
         {"-t", "nothere"},
         10,
         "cannot find or open nothere, nothere.zip or nothere.ZIP"},
        {tarnunzip, {"-t", "-P"}, 40, "-P needs a password"},
        {tarnzip, {"-K", "k.zip", "a.txt"}, 40, "unknown switch -K"},
        {tarnzip, {"-rK", "k.zip", "a.txt"}, 40, "unknown switch -K"},
        {tarnzip, {"folder.zip", "a.txt"}, 40, "folder.zip is a folder, not a zip archive"},
        {tarnzip, {"-e", "secret.zip", "a.txt"}, 40, "-e needs a password"},
        {tarnzip, {"-b"}, 40, "-b needs a value"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.says);
        const auto ran = run(r.program, r.args);
        EXPECT_EQ(ran.exit_status, r.status) << ran.err;
        EXPECT_TRUE(contains(ran.err, r.says)) << ran.err;
    }
    // A refused -e leaves no archive behind.
    EXPECT_FALSE(fs::exists(dir / "secret.zip"));
}

// Root writes anywhere, so the read-only places are tried as an ordinary user.
TEST_F(TypedCommands, ReadOnlyPlacesAreNamed)
{
    if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root to run the programs as nobody";
    fs::create_directories(dir / "locked");
    // dir stays traversable and k.zip readable for the unprivileged user, while locked and k.zip
    // cannot be written.
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(dir / "locked", fs::perms(0555));
    fs::permissions(dir / "k.zip", fs::perms(0444));
    fs::permissions(dir / "a.txt", fs::perms(0644));
    auto as_nobody = [&](const std::string& program, std::vector<std::string> args) {
        // setpriv sets real and effective user and group to 65534 and drops supplementary groups
        // before running the program.
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        return run("/usr/bin/setpriv", args);
    };
    // Creating an archive in a folder without write permission is refused up front with status 40
    // and names the folder.
    const auto create = as_nobody(tarnzip, {"locked/new.zip", "a.txt"});
    EXPECT_EQ(create.exit_status, 40) << create.err;
    EXPECT_TRUE(
        contains(create.err, "cannot write locked/new.zip: no permission to write in locked"))
        << create.err;
    // Replacing an entry writes a new archive beside the old one: the folder refuses it (280).
    const auto change = as_nobody(tarnzip, {"k.zip", "a.txt"});
    EXPECT_EQ(change.exit_status, 28) << change.err;
    EXPECT_TRUE(contains(change.err, "k.zip is read-only")) << change.err;
    const auto extract = as_nobody(tarnunzip, {"k.zip", "-d", "locked/out"});
    // Extraction into a folder that cannot be created is refused with 40 and names the parent that
    // denies it.
    EXPECT_EQ(extract.exit_status, 40) << extract.err;
    EXPECT_TRUE(
        contains(extract.err, "cannot write into locked/out: no permission to write in locked"))
        << extract.err;
}

// A wrong password makes the encrypted entries fail their test (unzip only skips them).
TEST_F(TypedCommands, WrongPasswordFailsTheTest)
{
    write_file(dir / "s.txt", std::string(20000, 's'));
    // all.zip has both entries encrypted; adding s.txt to k.zip encrypts only that entry, leaving
    // a.txt and sub/deep.txt readable, so both all-encrypted and mixed archives are covered.
    ASSERT_EQ(run("/usr/bin/zip", {"-q", "-P", "right", "all.zip", "s.txt", "a.txt"}).exit_status,
              0);
    ASSERT_EQ(run("/usr/bin/zip", {"-q", "-P", "right", "k.zip", "s.txt"}).exit_status, 0);
    for (const char* archive : {"all.zip", "k.zip"}) {
        SCOPED_TRACE(archive);
        const auto test = run(tarnunzip, {"-t", "-P", "wrong", archive});
        // With the wrong password the test exits 20, where unzip would skip the entries rather
        // than fail.
        EXPECT_EQ(test.exit_status, 20) << test.out << test.err;
        EXPECT_TRUE(contains(test.out, "testing: s.txt")) << test.out;
        EXPECT_TRUE(contains(test.out, "invalid or no password")) << test.out;
        EXPECT_TRUE(contains(test.out, "failed in compressed data of")) << test.out;
        // The right password makes the same archive pass, so the 20 comes from the password alone.
        EXPECT_EQ(run(tarnunzip, {"-tq", "-P", "right", archive}).exit_status, 0);
    }
}

// tarnzip -d prints the names that matched nothing as unzip does, and exits 11 when nothing
// else went wrong; in add, reason 0 stays "file not found".
TEST(TarnzipMessages, NamesThatMatchNothing)
{
    using namespace tarn::cli;
    struct row
    {
        zip_mode mode;
        std::string printed;
        int status;
    };
    // The same unmatched name is reported as unzip's caution line with status 11 in remove mode,
    // but as a file-not-found skip with status 4 in add mode.
    for (const row& r : {row{zip_mode::remove, "caution: filename not matched:  nosuch\n", 11},
                         row{zip_mode::add, "  skipping: nosuch  (file not found)\n", 4}}) {
        // A temporary file stands in for the terminal so the reporter's output can be read back.
        FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        zip_reporter reporter(r.mode, false, out);
        tarn_skipping skip{};
        skip.name = "nosuch";
        skip.reason = TARN_SKIP_NOT_FOUND;
        // The callback is static and takes the reporter as its context pointer, the way a library
        // message would arrive.
        zip_reporter::callback(TARN_MSG_SKIPPING, &skip, &reporter);
        std::fflush(out);
        std::rewind(out);
        char text[256] = {};
        // At most 255 bytes are read, so the zero-filled buffer always ends in a terminator.
        std::fread(text, 1, sizeof text - 1, out);
        std::fclose(out);
        EXPECT_EQ(std::string(text), r.printed);
        // Both modes start from the same base code 40, so the differing status comes only from how
        // each mode counts the recorded skip.
        EXPECT_EQ(run_exit_status(40, reporter.skips()), r.status);
    }
}

} // namespace
