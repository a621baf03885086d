// The tarnzip program, run from a shell as a user would.
#include "zip_test_fixture.h"

namespace tarn_test {

namespace {

// The result of one shell run: the command's status and the .out file holding everything it
// printed.
struct shell_run
{
    int status = -1;
    std::string out;
};

shell_run tarnzip_program(const std::string& arguments, const std::string& input = "")
{
    // The input is piped through printf '%s', so it reaches stdin literally, with no newline
    // added. The arguments are not quoted, so the shell splits them into separate words. Stdout
    // and stderr both go to .out.
    std::string command = "printf '%s' " + shell_quote(input) + " | " +
                          shell_quote(TARNZIP_PROGRAM) + " " + arguments + " > .out 2>&1";
    shell_run r;
    r.status = run_shell(command);
    r.out = read_file(".out");
    // .out is removed after it is read, so no run sees output left by an earlier one.
    std::filesystem::remove(".out");
    return r;
}

} // namespace

using tarnzip_cli = zip_test;

TEST_F(tarnzip_cli, AddsDeletesAndCommentsLikeZip)
{
    put("a.txt", sample_text(20000, 1));
    put("b.txt", "b");
    shell_run add = tarnzip_program("p.zip a.txt b.txt missing.txt");
    EXPECT_EQ(add.status, 4) << add.out; // some files were skipped
    EXPECT_NE(add.out.find("  adding: a.txt (deflated "), std::string::npos) << add.out;
    EXPECT_NE(add.out.find("  skipping: missing.txt  (file not found)"), std::string::npos)
        << add.out;
    EXPECT_TRUE(unzip_tests("p.zip"));

    // With -z the archive comment is read from stdin. The check on 'line two' shows that both
    // lines were kept.
    shell_run comment = tarnzip_program("-z p.zip", "line one\nline two");
    EXPECT_EQ(comment.status, 0) << comment.out;
    EXPECT_EQ(run_shell("unzip -z p.zip | grep -q 'line two'"), 0);

    shell_run del = tarnzip_program("-d p.zip b.txt");
    EXPECT_EQ(del.status, 0) << del.out;
    EXPECT_NE(del.out.find("deleting: b.txt"), std::string::npos) << del.out;

    // As with zip, a password given when adding encrypts: -e is implied.
    shell_run encrypted = tarnzip_program("-P secret -j p.zip b.txt a.txt");
    EXPECT_EQ(encrypted.status, 0) << encrypted.out;
    EXPECT_TRUE(unzip_tests("p.zip", "secret"));
    // Without the password the test fails, which shows the entries really were encrypted.
    EXPECT_FALSE(unzip_tests("p.zip"));
}

TEST_F(tarnzip_cli, ExitStatusIsTheResultCodeOverTen)
{
    put("a.txt", "a");
    ASSERT_EQ(tarnzip_program("e.zip a.txt").status, 0);
    // Each exit status is the library's result code divided by ten. -K is refused as 400 and exits
    // 40. A delete on a missing archive exits 10. A freshen with nothing newer exits 1.
    EXPECT_EQ(tarnzip_program("-K e.zip a.txt").status, 40);
    EXPECT_EQ(tarnzip_program("-d none.zip a.txt").status, 10);
    EXPECT_EQ(tarnzip_program("-f e.zip a.txt").status, 1); // nothing newer
    shell_run help = tarnzip_program("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tarnzip"), std::string::npos);
}

} // namespace tarn_test
