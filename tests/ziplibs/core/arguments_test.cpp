/*
 * Checks that parse_arguments reads the first argument as a password, then switches up to the
 * archive name, then names, "-x" and "-i" lists and a "-d" value. It also checks how two
 * switch_spec settings change what "-d" means, and which error each malformed argument list
 * reports. A local helper turns a vector of C strings into the count-and-pointer form the parser
 * takes.
 */
#include "arguments.h"

#include <gtest/gtest.h>

using namespace tarn;

namespace {

// The first list holds the plain switches and the second the switches that take a value. In these
// tests, when the third field is true a "-d" after the archive names a destination; when it is
// false "-d" is an ordinary switch.
const switch_spec unzip_like{{"-v", "-t", "-o", "-j", "-!"}, {}, true};
const switch_spec zip_like{{"-d", "-r", "-9", "-g"}, {"-b", "-n", "-t"}, false};

// The vector holds the arguments without a program name, so element 0 is the password.
parsed_arguments parse(const std::vector<const char*>& argv, const switch_spec& spec)
{
    return parse_arguments(static_cast<std::int32_t>(argv.size()), argv.data(), spec);
}

TEST(Arguments, ExtractStyleList)
{
    // Trace: "pw" becomes the password, "-o" and "-j" are switches, and "a.zip" is the archive.
    // "x.txt" and "-dash-name" are names, since dashes after the archive no longer mark switches.
    // "-x" collects "*.log" and "b.log" until "-d", which takes "/out".
    auto p = parse(
        {"pw", "-o", "-j", "a.zip", "x.txt", "-dash-name", "-x", "*.log", "b.log", "-d", "/out"},
        unzip_like);
    ASSERT_EQ(p.error, argument_error::none);
    EXPECT_EQ(p.args.password, "pw");
    EXPECT_EQ(p.args.switches, (std::vector<std::string>{"-o", "-j"}));
    EXPECT_EQ(p.args.archive, "a.zip");
    EXPECT_EQ(p.args.names, (std::vector<std::string>{"x.txt", "-dash-name"}));
    EXPECT_EQ(p.args.excludes, (std::vector<std::string>{"*.log", "b.log"}));
    EXPECT_EQ(p.args.destination, "/out");
    EXPECT_TRUE(p.args.has("-j"));
    EXPECT_FALSE(p.args.has("-v"));
}

TEST(Arguments, ValuedSwitchesAndIncludeLists)
{
    // An empty first argument is still taken as the password. Each of "-b", "-n" and "-t" consumes
    // the next argument as its value. "-i" lists from separate places are joined in order.
    auto p = parse({"", "-9", "-b", "/tmp/x", "-n", ".ZIP;.LZH", "-t", "010180", "-d", "a.zip",
                    "m1", "-i", "*.c", "-x", "old.c", "-i", "*.h"},
                   zip_like);
    ASSERT_EQ(p.error, argument_error::none);
    EXPECT_EQ(*p.args.value("-b"), "/tmp/x");
    EXPECT_EQ(*p.args.value("-n"), ".ZIP;.LZH");
    EXPECT_EQ(*p.args.value("-t"), "010180");
    EXPECT_EQ(p.args.value("-g"), nullptr);
    EXPECT_TRUE(p.args.has("-d")); // a switch here, not a destination
    EXPECT_FALSE(p.args.destination);
    EXPECT_EQ(p.args.names, std::vector<std::string>{"m1"});
    EXPECT_EQ(p.args.includes, (std::vector<std::string>{"*.c", "*.h"}));
    EXPECT_EQ(p.args.excludes, std::vector<std::string>{"old.c"});
}

TEST(Arguments, Errors)
{
    struct row
    {
        std::vector<const char*> argv;
        argument_error error;
    };
    // "-q" is not in the spec. "-x" before the archive counts as an unknown switch. A trailing
    // "-d" has nothing to take.
    const row rows[] = {
        {{}, argument_error::no_arguments},
        {{"pw"}, argument_error::missing_archive},
        {{"pw", "-v"}, argument_error::missing_archive},
        {{"pw", "-q", "a.zip"}, argument_error::unknown_switch},
        {{"pw", "-x", "a.zip"}, argument_error::unknown_switch},
        {{"pw", "a.zip", "-d"}, argument_error::missing_value},
    };
    for (const row& r : rows)
        EXPECT_EQ(parse(r.argv, unzip_like).error, r.error);
    // A valued switch at the very end fails the same way under the other spec.
    EXPECT_EQ(parse({"", "-b"}, zip_like).error, argument_error::missing_value);
    // The password is never read as a switch.
    EXPECT_EQ(parse({"-v", "a.zip"}, unzip_like).error, argument_error::none);
}

} // namespace
