// The password flow: the given password, the question (message 100) and its three answers, and
// the rule that a password which failed for an entry is not tried again.
#include "scratch.h"
#include "unzip_harness.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tarn_test;

namespace {

struct encryption
{
    const char* label;
    // Every occurrence of ARCH and PW is replaced by make with the shell-quoted archive path and
    // password before the line runs.
    const char* command; // ARCH, PW
};

// Lets googletest print a parameter by its label in failure messages instead of as raw bytes.
void PrintTo(const encryption& e, std::ostream* os)
{
    *os << e.label;
}

// Both builds encrypt a.txt and b.txt with PW, then add open.txt in a second step without a
// password, so each archive mixes encrypted and plain entries.
const encryption encryptions[] = {
    {"zipcrypto", "zip -q -P PW ARCH a.txt b.txt && zip -q ARCH open.txt"},
    {"aes256", "7zz a -bd -tzip -pPW -mem=AES256 ARCH a.txt b.txt >/dev/null && "
               "7zz a -bd -tzip ARCH open.txt >/dev/null"},
};

class Passwords : public ::testing::TestWithParam<encryption>
{
protected:
    // Writes the three sources under tree and builds enc.zip from inside tree, so the stored names
    // carry no folder.
    void make(const std::string& password)
    {
        write_file(m_dir / "tree" / "a.txt", sample_text(40000, 21));
        write_file(m_dir / "tree" / "b.txt", sample_text(30000, 22));
        write_file(m_dir / "tree" / "open.txt", "not encrypted");
        m_archive = (m_dir / "enc.zip").string();
        std::string cmd = GetParam().command;
        // ARCH is replaced first, then PW; each inner loop searches from the start until no
        // occurrence is left. Example: "zip -q -P PW ARCH a.txt" becomes zip -q -P with the quoted
        // password, then the quoted path, then a.txt.
        for (auto [key, value] :
             {std::pair<std::string, std::string>{"ARCH", shell_quote(m_archive)},
              {"PW", shell_quote(password)}})
            for (std::size_t p; (p = cmd.find(key)) != std::string::npos;)
                cmd.replace(p, key.size(), value);
        // A failed ASSERT here returns only from make; the test body goes on unless it checks for
        // fatal failures.
        ASSERT_EQ(run_shell("cd " + shell_quote((m_dir / "tree").string()) + " && " + cmd), 0);
    }

    // The first argument is the password slot; an empty string means no password is given.
    std::uint32_t extract(unzip_call& call, const std::string& given)
    {
        return call.run({given, m_archive, "-d", (m_dir / "out").string()});
    }

    // True only when the file exists and matches its source byte for byte.
    bool extracted(const std::string& name) const
    {
        return fs::exists(m_dir / "out" / name) &&
               read_file(m_dir / "out" / name) == read_file(m_dir / "tree" / name);
    }

    scratch_dir m_dir;
    std::string m_archive;
};

using skip_list = std::vector<std::pair<std::string, int>>;

// With the right password given, every entry extracts, result 0, and no question is asked.
TEST_P(Passwords, GivenPasswordNeedsNoQuestion)
{
    make("secret");
    unzip_call call;
    EXPECT_EQ(extract(call, "secret"), 0u);
    EXPECT_TRUE(call.of(TARN_MSG_PASSWORD).empty());
    EXPECT_TRUE(extracted("a.txt") && extracted("b.txt") && extracted("open.txt"));
}

TEST_P(Passwords, SameWrongAnswerAgainAndAgainEndsWithReason5)
{
    make("secret");
    // Runs twice, with no given password and with a wrong one; the handler keeps answering "wrong"
    // with TARN_PWD_TRY.
    for (std::string given : {"", "wrong"}) {
        SCOPED_TRACE("given '" + given + "'");
        unzip_call call;
        call.on_password = [](const std::string&, std::string& pw) {
            pw = "wrong";
            return std::uint8_t(TARN_PWD_TRY);
        };
        // The run ends with 40 although open.txt still extracts; both encrypted entries are
        // skipped with reason 5.
        EXPECT_EQ(extract(call, given), 40u);
        EXPECT_EQ(call.skips(), (skip_list{{"a.txt", 5}, {"b.txt", 5}}));
        // One question per entry after the given password failed, two when none was given.
        EXPECT_EQ(call.of(TARN_MSG_PASSWORD).size(), given.empty() ? 4u : 2u);
        EXPECT_TRUE(extracted("open.txt"));
        EXPECT_FALSE(fs::exists(m_dir / "out" / "a.txt"));

        unzip_call test;
        // The same scripted handler drives a -t run, which must end with 40 too.
        test.on_password = call.on_password;
        EXPECT_EQ(test.run({given, "-t", m_archive}), 40u);
        fs::remove_all(m_dir / "out");
    }
}

// The answer is asked for once, at a.txt, and then opens b.txt without a second question.
TEST_P(Passwords, AnsweredPasswordOpensLaterEntriesToo)
{
    make("secret");
    unzip_call call;
    call.on_password = [](const std::string&, std::string& pw) {
        pw = "secret";
        return std::uint8_t(TARN_PWD_TRY);
    };
    EXPECT_EQ(extract(call, ""), 0u);
    EXPECT_EQ(call.names(TARN_MSG_PASSWORD), std::vector<std::string>{"a.txt"});
    EXPECT_TRUE(extracted("a.txt") && extracted("b.txt"));
}

TEST_P(Passwords, SkipAndSkipAllAndNoAnswer)
{
    make("secret");
    struct row
    {
        const char* label;
        bool answers;
        std::uint8_t status;
        std::size_t questions;
    };
    // Skip asks once per encrypted entry; skip all asks once and skips the rest; with no handler
    // both questions are still recorded, and every row skips both entries with reason 5.
    for (const row& r :
         {row{"skip", true, TARN_PWD_SKIP, 2}, row{"skip all", true, TARN_PWD_SKIP_ALL, 1},
          row{"unanswered", false, 0, 2}}) {
        SCOPED_TRACE(r.label);
        unzip_call call;
        if (r.answers)
            call.on_password = [&r](const std::string&, std::string&) { return r.status; };
        EXPECT_EQ(extract(call, ""), 40u);
        EXPECT_EQ(call.skips(), (skip_list{{"a.txt", 5}, {"b.txt", 5}}));
        EXPECT_EQ(call.of(TARN_MSG_PASSWORD).size(), r.questions);
        EXPECT_TRUE(extracted("open.txt"));
        fs::remove_all(m_dir / "out");
    }
}

// The given password is used whole; an answer to the question holds at most 80 characters.
TEST_P(Passwords, EightyCharacterAnswers)
{
    // Builds "abc…z" repeated, 80 characters in all, used whole as the archive password.
    std::string eighty(80, 'p');
    for (int i = 0; i < 80; ++i)
        eighty[i] = static_cast<char>('a' + i % 26);
    make(eighty);
    unzip_call call;
    call.on_password = [&](const std::string&, std::string& pw) {
        // The answer is longer than 80 characters; extraction succeeds only if the suffix is
        // dropped and the first 80 characters reach tarnunzip.
        pw = eighty + "ignored beyond the buffer";
        return std::uint8_t(TARN_PWD_TRY);
    };
    EXPECT_EQ(extract(call, ""), 0u);
    EXPECT_TRUE(extracted("a.txt"));
}

// The name generator uses the label, so the tests show up as Kinds/Passwords.Name/zipcrypto and
// /aes256.
INSTANTIATE_TEST_SUITE_P(Kinds, Passwords, ::testing::ValuesIn(encryptions),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
