/*
 * Checks pattern_match against a table of names and the name_filter built on top of it. In this
 * table a '*' crosses '/' and a pattern with wildcards ignores case, even for Cyrillic and
 * accented letters; a pattern without wildcards must match the name exactly. '?' matches one UTF-8
 * character, not one byte. A long name tests that many stars stay fast.
 */
#include "name_filter.h"
#include "pattern.h"

#include <gtest/gtest.h>

using namespace tarn;

namespace {

TEST(Patterns, OldDesktopRules)
{
    struct row
    {
        const char* pattern;
        const char* name;
        bool match;
    };
    const row rows[] = {
        {"*.*", "noext", true},
        {"*.*", "dir/sub/file.txt", true},
        {"*.txt", "dir/a.TXT", true}, // '*' crosses folders, case ignored
        {"a?c", "a/c", true},
        {"a?c", "abbc", false},
        {"*", "", true},
        {"", "", true},
        {"readme", "README", false}, // a plain name is exact: case counts
        {"README", "README", true},
        {"readme", "readme.txt", false},
        {"ПРИВЕТ.txt", "ПРИВЕТ.txt", true},
        {"*b*", "aaa", false},
        {"sub/*", "sub/", true},
        {"?", "ä", true}, // one character, two bytes
        {"ÄPFEL*", "äpfel.txt", true},
        {"ПРИВЕТ.*", "привет.TXT", true},
        {"*.c", "x.cc", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(pattern_match(r.pattern, r.name), r.match) << r.pattern << " ~ " << r.name;
    EXPECT_TRUE(has_wildcards("a*"));
    EXPECT_FALSE(has_wildcards("plain.txt"));
}

// The pattern has ten stars and ends in 'b', and the name is 5000 'a' characters. A naive
// backtracking matcher would retry every split of stars over the name and practically never
// finish.
TEST(Patterns, ManyStarsStayFast)
{
    std::string name(5000, 'a');
    EXPECT_FALSE(pattern_match("*a*a*a*a*a*a*a*a*a*a*b", name));
}

TEST(Patterns, FilterCombinesNamesIncludesAndExcludes)
{
    // The arguments are names, includes and excludes. A name is selected when it matches some name
    // pattern, matches some include and matches no exclude. "readme" fails because the plain
    // "README" patterns are case-exact.
    name_filter f({"src/*", "README"}, {"*.c", "*.h", "README"}, {"*test*"});
    EXPECT_TRUE(f.selects("src/main.c"));
    EXPECT_TRUE(f.selects("README"));
    EXPECT_FALSE(f.selects("readme"));
    EXPECT_FALSE(f.selects("src/main.o"));      // not included
    EXPECT_FALSE(f.selects("src/test_main.c")); // excluded
    EXPECT_FALSE(f.selects("lib/x.c"));         // not named
    // Empty lists place no limit, so every name is selected.
    EXPECT_TRUE(name_filter({}, {}, {}).selects("anything"));
}

} // namespace
