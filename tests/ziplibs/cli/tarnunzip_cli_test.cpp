// The tarnunzip program run as a user would: archives made by Info-ZIP zip, answers on stdin.
#include "exit_status.h"
#include "program_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// run_program takes this as the path to execute.
const std::string tarnunzip = TARNUNZIP_PROGRAM;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

class TarnunzipProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // WINTARN_TEST_TMP, when set, moves the scratch folders out of the system temp directory.
        const char* base = std::getenv("WINTARN_TEST_TMP");
        fs::path root = base ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "tarnunzip-cli-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, hence the writable buffer from pattern.data(); a
        // null return stops SetUp before dir is set.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        files = dir / "files";
        out = dir / "out";
        fs::create_directories(files);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Zips the given paths (relative to `files`) with Info-ZIP into dir/name.
    fs::path zip(const std::string& name, const std::vector<std::string>& paths,
                 const std::vector<std::string>& options = {})
    {
        const fs::path archive = dir / name;
        // Info-ZIP's -q keeps it quiet and -r recurses into folders; the extra options come before
        // the archive name, where zip expects them.
        std::vector<std::string> args = {"-q", "-r"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(archive.string());
        args.insert(args.end(), paths.begin(), paths.end());
        // Run inside files so the stored names are relative, e.g. "sub/b.txt" rather than an
        // absolute path.
        const auto made = run_program("/usr/bin/zip", args, {}, files.string());
        EXPECT_EQ(made.exit_status, 0) << made.err;
        return archive;
    }

    program_result unzip(const std::vector<std::string>& args, const std::string& input = {})
    {
        // Run inside dir, so a relative archive name such as "missing.zip" resolves there.
        return run_program(tarnunzip, args, input, dir.string());
    }

    fs::path dir, files, out;
};

TEST_F(TarnunzipProgram, ListsTestsAndExtractsAnInfoZipArchive)
{
    // 11 characters times 100 gives a.txt 1100 bytes; b below is 10 times 5000, i.e. 50000 bytes.
    const std::string a = repeated("hello, zip\n", 100);
    const std::string b = repeated("0123456789", 5000);
    write_file(files / "a.txt", a);
    write_file(files / "sub/b.txt", b);
    write_file(files / "empty.txt", "");
    const auto archive = zip("t.zip", {"a.txt", "sub", "empty.txt"}).string();

    const auto list = unzip({"-v", archive});
    EXPECT_EQ(list.exit_status, 0) << list.err;
    EXPECT_NE(list.out.find("Archive:  " + archive), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("      1100  "), std::string::npos) << list.out; // a.txt's length
    for (const char* name : {"a.txt\n", "sub/\n", "sub/b.txt\n", "empty.txt\n"})
        EXPECT_NE(list.out.find(name), std::string::npos) << name << '\n' << list.out;
    // 1100 + 50000 + 0 for empty.txt gives the 51100 total.
    EXPECT_NE(list.out.find("     51100  "), std::string::npos) << list.out; // the total length
    // -r also stores the folder entry sub/, so three files make four entries.
    EXPECT_NE(list.out.find(" 4 entries\n"), std::string::npos) << list.out;

    const auto test = unzip({"-t", archive});
    EXPECT_EQ(test.exit_status, 0) << test.err;
    // Only file entries are tested; the folder entry sub/ has no "testing:" line.
    for (const char* name : {"a.txt", "sub/b.txt", "empty.txt"})
        EXPECT_NE(test.out.find(std::string("testing: ") + name), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("OK\n"), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("No errors detected in compressed data of " + archive + "."),
              std::string::npos)
        << test.out;

    const auto extract = unzip({archive, "-d", out.string()});
    EXPECT_EQ(extract.exit_status, 0) << extract.err;
    EXPECT_NE(extract.out.find("  inflating: a.txt\n"), std::string::npos) << extract.out;
    // A folder entry prints "creating:" rather than "inflating:".
    EXPECT_NE(extract.out.find("   creating: sub/\n"), std::string::npos) << extract.out;
    EXPECT_EQ(read_file(out / "a.txt"), a);
    EXPECT_EQ(read_file(out / "sub/b.txt"), b);
    EXPECT_TRUE(fs::is_regular_file(out / "empty.txt"));
    EXPECT_EQ(fs::file_size(out / "empty.txt"), 0u);
}

TEST_F(TarnunzipProgram, PrintsTheArchiveCommentSafeForTheTerminal)
{
    write_file(files / "a.txt", "a");
    const auto archive = zip("c.zip", {"a.txt"}).string();
    // zip stores the lines with CR LF; the escape sequence must not reach the terminal.
    const auto commented =
        run_program("/usr/bin/zip", {"-q", "-z", archive}, "two\nlines \x1b[31mred\n");
    ASSERT_EQ(commented.exit_status, 0) << commented.err;

    const auto comment = unzip({"-z", archive});
    EXPECT_EQ(comment.exit_status, 0) << comment.err;
    // Line ends come out as LF alone and the ESC byte becomes the two characters ^[, so the colour
    // sequence is printed rather than obeyed.
    EXPECT_EQ(comment.out, "two\nlines ^[[31mred\n");
}

TEST_F(TarnunzipProgram, ExitStatusIsTheResultCodeOverTen)
{
    // Fifty lines of plain text with no archive structure, so tarnunzip must reject it as not a
    // zip archive.
    write_file(dir / "not-a-zip.zip", repeated("this is no archive\n", 50));
    write_file(files / "a.txt", "a");
    zip("good.zip", {"a.txt"});
    struct failure
    {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Each row pairs the exit status with the message on standard error: a missing archive gives
    // 10, an unreadable one 11, and both usage errors 40.
    const failure cases[] = {
        {{"-t", "missing.zip"}, 10, "cannot find or open missing.zip"},
        {{"-v", "not-a-zip.zip"}, 11, "not a zip archive"},
        {{"-K", "good.zip"}, 40, "unknown switch"},
        {{"-t", "-v", "good.zip"}, 40, "only one of"},
    };
    for (const auto& c : cases) {
        const auto run = unzip(c.args);
        EXPECT_EQ(run.exit_status, c.status) << c.args[0] << ' ' << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST_F(TarnunzipProgram, ExitStatusesOfResultCodesStayDistinctAndBelowSignals)
{
    // Statuses from 128 up are what shells report when a program is killed by a signal, so every
    // listed code must map into 1..127 and no two may share a status; only 0 maps to 0.
    const uint32_t codes[] = {10,  40,  100, 110, 120, 150, 160, 180, 190,
                              200, 210, 280, 350, 370, 380, 400, 410, 500};
    std::set<int> statuses;
    for (const uint32_t code : codes) {
        const int status = tarn::cli::exit_status(code);
        EXPECT_GT(status, 0) << code;
        EXPECT_LT(status, 128) << code;
        statuses.insert(status);
    }
    EXPECT_EQ(statuses.size(), std::size(codes));
    EXPECT_EQ(tarn::cli::exit_status(0), 0);
}

TEST_F(TarnunzipProgram, AnswersTheReplaceQuestionFromStandardInput)
{
    write_file(files / "a.txt", "from the archive");
    const auto archive = zip("r.zip", {"a.txt"}).string();
    struct answer
    {
        const char* input;
        const char* existing_after;
        const char* renamed_after; // nullptr: no renamed file
        const char* line;          // nullptr: nothing was written, so no "inflating" line
    };
    // n keeps the file and y or A replace it; r takes the next line as a new name and writes
    // there; an unknown answer repeats the question; end of input with no answer keeps the file.
    // Every case exits 0.
    const answer answers[] = {
        {"n\n", "already here", nullptr, nullptr},
        {"y\n", "from the archive", nullptr, "  inflating: a.txt\n"},
        {"A\n", "from the archive", nullptr, "  inflating: a.txt\n"},
        {"r\nrenamed.txt\n", "already here", "from the archive", "  inflating: renamed.txt\n"},
        {"what\nn\n", "already here", nullptr, nullptr}, // asked again after a wrong answer
        {"", "already here", nullptr, nullptr},          // no answer keeps the file
    };
    for (const auto& a : answers) {
        fs::remove_all(out);
        // Each answer starts from an out folder holding only the conflicting a.txt.
        write_file(out / "a.txt", "already here");
        const auto run = unzip({archive, "-d", out.string()}, a.input);
        SCOPED_TRACE(a.input);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        // The question goes to standard error, apart from the "inflating" lines on standard
        // output.
        EXPECT_NE(run.err.find("replace a.txt? [y]es, [n]o, [A]ll, [N]one, [r]ename: "),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(read_file(out / "a.txt"), a.existing_after);
        if (a.renamed_after) {
            EXPECT_EQ(read_file(out / "renamed.txt"), a.renamed_after);
        } else {
            EXPECT_FALSE(fs::exists(out / "renamed.txt"));
        }
        if (a.line) {
            EXPECT_NE(run.out.find(a.line), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out.find("inflating"), std::string::npos) << run.out;
        }
    }
}

TEST_F(TarnunzipProgram, AsksForThePasswordAndSkipsWhenItIsWrong)
{
    // Large enough that a wrong key which passes the one-byte check still fails the CRC.
    const std::string secret = repeated("top secret line\n", 4000);
    write_file(files / "s.txt", secret);
    // Info-ZIP's -P encrypts the entry with that password.
    const auto archive = zip("p.zip", {"s.txt"}, {"-P", "secret"}).string();
    struct attempt
    {
        std::vector<std::string> password_args;
        const char* input;
        int status;
        bool extracted;
    };
    // A wrong -P does not end the run: tarnunzip asks again and the typed password still extracts.
    // Typed wrong passwords, one or two of them, or an empty line skip the entry and exit 4.
    const attempt attempts[] = {
        {{}, "secret\n", 0, true},
        {{"-P", "secret"}, "", 0, true},
        {{"-P", "wrong"}, "secret\n", 0, true},
        {{}, "wrong\n", 4, false},
        {{}, "wrong\nwrong again\n", 4, false},
        {{}, "\n", 4, false},
    };
    for (const auto& a : attempts) {
        fs::remove_all(out);
        std::vector<std::string> args = a.password_args;
        args.insert(args.end(), {archive, "-d", out.string()});
        const auto run = unzip(args, a.input);
        SCOPED_TRACE(a.input);
        EXPECT_EQ(run.exit_status, a.status) << run.out << run.err;
        if (a.extracted) {
            EXPECT_EQ(read_file(out / "s.txt"), secret);
        } else {
            EXPECT_FALSE(fs::exists(out / "s.txt"));
            EXPECT_NE(run.out.find("skipping: s.txt"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("invalid or no password"), std::string::npos) << run.out;
        }
        // Only runs without -P are checked for the prompt; the wrong -P row also gets one, but it
        // is not looked at.
        if (a.password_args.empty()) {
            EXPECT_NE(run.err.find("] s.txt password: "), std::string::npos) << run.err;
        }
    }
}

TEST_F(TarnunzipProgram, ShowsControlCharactersInNamesInCaretNotation)
{
    // The name holds a BEL byte and an ESC [2J sequence, both of which a terminal would act on.
    write_file(files / "bell\x07\x1b[2Jname.txt", "x");
    const auto archive = zip("n.zip", {"bell\x07\x1b[2Jname.txt"}).string();
    const auto list = unzip({"-v", archive});
    EXPECT_EQ(list.exit_status, 0) << list.err;
    // Both control bytes must be shown as ^G and ^[, and the next check requires that no raw ESC
    // byte appears anywhere in the listing.
    EXPECT_NE(list.out.find("bell^G^[[2Jname.txt"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
}

} // namespace

// A split set is read with -!; a missing volume is asked for until it is there or q is typed.
TEST_F(TarnunzipProgram, AsksForAMissingVolumeOfASplitSet)
{
    // A fixed-seed multiply-add sequence, taking the top byte of each step, gives the same 200000
    // bytes every run; deflate cannot shrink data like this below the several 64k volumes the set
    // needs.
    std::string noise(200000, '\0');
    std::uint32_t seed = 5;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    write_file(files / "noise.bin", noise);
    // Info-ZIP's -s 64k splits the archive into 64k volumes named set.z01, set.z02 and so on, with
    // set.zip last.
    const auto archive = zip("set.zip", {"noise.bin"}, {"-s", "64k"}).string();
    // Hides the second volume so that reading the set runs into it.
    fs::rename(dir / "set.z02", dir / "away.z02");
    // The first Enter retries while the volume is still absent, which repeats the question; q then
    // stops the run with status 19.
    const auto stopped = unzip({"-!", "-t", archive}, "\nq\n");
    EXPECT_EQ(stopped.exit_status, 19) << stopped.err;
    const std::string prompt = "volume 2 of " + archive + " is missing";
    const std::size_t first = stopped.err.find(prompt);
    ASSERT_NE(first, std::string::npos) << stopped.err;
    // The second search starts past the first match, so this proves the question was asked twice.
    EXPECT_NE(stopped.err.find(prompt, first + 1), std::string::npos) << stopped.err;

    // With the volume back, the same test needs no input and exits 0.
    fs::rename(dir / "away.z02", dir / "set.z02");
    const auto tested = unzip({"-!", "-t", archive});
    EXPECT_EQ(tested.exit_status, 0) << tested.err;
}
