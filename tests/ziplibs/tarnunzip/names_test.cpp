// Stored names and permissions follow the host that made each entry, as Info-ZIP unzip reads
// them: the same archive extracted by both gives the same tree, names and modes alike.
#include "scratch.h"
#include "unzip_harness.h"
#include "zip_builder.h"

#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace tarn_test;

namespace {

constexpr std::uint16_t made_on_unix = 0x031E;
constexpr std::uint16_t made_on_dos = 0x0014;

// Builds one crafted entry from a name, a made-by value and external attributes. content defaults
// to one byte, "x".
crafted_entry entry(std::string name, std::uint16_t made_by, std::uint32_t external,
                    std::string content = "x")
{
    crafted_entry e;
    e.name = std::move(name);
    e.made_by = made_by;
    e.external = external;
    e.content = std::move(content);
    return e;
}

// The mode goes into the upper 16 bits of the external attributes. Directories also get 0x10 in
// the low bits and empty content; for example, 040700 becomes 040700 << 16 | 0x10.
crafted_entry unix_entry(std::string name, std::uint32_t mode)
{
    std::uint32_t dos = S_ISDIR(mode) ? 0x10 : 0;
    return entry(std::move(name), made_on_unix, (mode << 16) | dos, S_ISDIR(mode) ? "" : "x");
}

// Every path below root (as bytes) with its permission bits.
std::map<std::string, unsigned> tree_modes(const fs::path& root)
{
    std::map<std::string, unsigned> out;
    // Keys are relative paths as native bytes, so raw non-UTF-8 names compare unchanged.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        struct stat st
        {
        };
        ::lstat(it->path().c_str(), &st);
        // lstat with a 07777 mask keeps the permission bits plus the set-ID and sticky bits, so
        // any dropped bit shows up in the comparison.
        out[fs::relative(it->path(), root).native()] = st.st_mode & 07777;
    }
    return out;
}

class EntryNames : public ::testing::Test
{
protected:
    // Every call writes the same names.zip, so each call replaces the previous archive.
    std::string archive_of(std::vector<crafted_entry> entries)
    {
        crafted_archive a;
        a.entries = std::move(entries);
        std::string path = (m_dir / "names.zip").string();
        write_file(path, build_zip(a));
        return path;
    }

    scratch_dir m_dir;
};

TEST_F(EntryNames, ListedNamesFollowTheHostThatMadeThem)
{
    struct row
    {
        std::string stored;
        std::uint16_t made_by;
        std::string listed;
    };
    // The same stored bytes list differently depending on the made_by value. For example,
    // "lat\xE9in" is escaped with the Unix value but read through code page 437 with the DOS
    // value, and backslashes become separators only with the DOS value.
    const row rows[] = {
        {"d/back\\slash", made_on_unix, "d/back\\slash"},
        {"X:name", made_on_unix, "X:name"},
        {"lat\xE9in", made_on_unix, "lat\\xE9in"}, // not UTF-8: escaped for display
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         made_on_unix, "Grüße"}, // UTF-8 without the flag
        {"w\\dos\\file", made_on_dos, "w/dos/file"},
        {"lat\xE9in", made_on_dos, "latΘin"}, // code page 437
        {"\x84\x94\x81", made_on_dos, "äöü"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.listed);
        std::string archive = archive_of({entry(r.stored, r.made_by, 0)});
        unzip_call list;
        ASSERT_EQ(list.run({"", "-v", archive}), 0u);
        EXPECT_EQ(list.names(TARN_MSG_LISTING), std::vector<std::string>{r.listed});
        // The listed name selects the entry again.
        unzip_call test;
        // The listed name is passed as an entry argument to -t, which must test exactly that entry
        // and report it under the same name.
        EXPECT_EQ(test.run({"", "-t", archive, r.listed}), 0u);
        EXPECT_EQ(test.names(TARN_MSG_TESTING), std::vector<std::string>{r.listed});
    }
}

TEST_F(EntryNames, ExtractedTreeMatchesUnzips)
{
    std::string archive = archive_of({
        unix_entry("d/back\\slash", 0100644),
        unix_entry("X:name", 0100644),
        unix_entry("lat\xE9in", 0100644),
        unix_entry("private/", 040700),
        unix_entry("private/shared.txt", 0100664),
        unix_entry("private/set-id", 0106755), // set-user-ID and set-group-ID are dropped
        unix_entry("sticky/", 041777),
        unix_entry("locked/", 040555),
        unix_entry("locked/inside.txt", 0100600),
        entry("w\\dos\\file.txt", made_on_dos, 0),
        entry("dos-readonly.txt", made_on_dos, 0x01),
        entry("dos-folder/", made_on_dos, 0x10, ""),
    });
    fs::path ours = m_dir / "ours";
    fs::path theirs = m_dir / "theirs";
    fs::create_directories(theirs);
    // Both extractions run under umask 022. The previous mask is restored after both have run, so
    // the implicit directories d, w and w/dos come out 0755 in each tree.
    mode_t mask = ::umask(022);
    std::uint32_t result = unzip({"", archive, "-d", ours.string()});
    int peer = run_shell("cd " + shell_quote(theirs.string()) + " && unzip -qq " +
                         shell_quote(archive) + " 2>/dev/null");
    ::umask(mask);
    EXPECT_EQ(result, 0u);
    EXPECT_LE(peer, 1) << "unzip only warns about the backslashes";

    // private/set-id is stored with mode 06755 but expected as 0755, and dos-readonly.txt, with
    // DOS attribute 0x01, is expected as 0444.
    std::map<std::string, unsigned> expected = {
        {"d", 0755},
        {"d/back\\slash", 0644},
        {"X:name", 0644},
        {"lat\xE9in", 0644},
        {"private", 0700},
        {"private/shared.txt", 0664},
        {"private/set-id", 0755},
        {"sticky", 0777},
        {"locked", 0555},
        {"locked/inside.txt", 0600},
        {"w", 0755},
        {"w/dos", 0755},
        {"w/dos/file.txt", 0644},
        {"dos-readonly.txt", 0444},
        {"dos-folder", 0755},
    };
    EXPECT_EQ(tree_modes(ours), expected);
    // Our tree and Info-ZIP unzip's tree must both match the same expected map.
    EXPECT_EQ(tree_modes(theirs), expected);
    // locked is 0555, which blocks removing its contents. Owner rights are added back so both
    // trees can be deleted afterwards.
    fs::permissions(ours / "locked", fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(theirs / "locked", fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(EntryNames, DriveLettersOfDosNamesAreStillRefused)
{
    std::string archive = archive_of({entry("C:\\win.ini", made_on_dos, 0)});
    unzip_call call;
    // The entry must be refused with result 40u and listed under its slash-converted name with
    // code 4, so no file is created under a drive-letter path.
    EXPECT_EQ(call.run({"", archive, "-d", (m_dir / "out").string()}), 40u);
    EXPECT_EQ(call.skips(), (std::vector<std::pair<std::string, int>>{{"C:/win.ini", 4}}));
}

} // namespace
