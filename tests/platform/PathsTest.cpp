/*
 * Checks the path helpers in platform against tables of inputs and expected strings. The helpers
 * cover dropping a trailing separator, splitting a path into folder, file name and extension, and
 * swapping an extension. Each row goes through QString::fromUtf8, and its input is streamed into
 * the failure message so a failing row can be found.
 */
#include "platform/Paths.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Paths, RemoveTrailingSeparator)
{
    // Only one separator is dropped per call: "//" becomes "/" and "/a/b//" becomes "/a/b/". A
    // lone "/" stays as the root.
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/", "/"},  {"/a/", "/a"}, {"/a", "/a"},        {"", ""},
        {"a/", "a"}, {"//", "/"},   {"/a/b//", "/a/b/"}, {"/a/b", "/a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveTrailingSeparator(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected))
            << c.path;
}

TEST(Paths, SplitsIntoFolderNameAndExtension)
{
    // The extension comes from the last dot of the file name only. So "a.tar.gz" gives ".gz", a
    // dot in a folder as in "/x.d/readme" gives none, and ".profile" is its own extension.
    const struct
    {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/home/u/a.zip", "/home/u/", "a.zip", ".zip"},
        {"/a.zip", "/", "a.zip", ".zip"},
        {"a.tar.gz", "", "a.tar.gz", ".gz"},
        {"/x.d/readme", "/x.d/", "readme", ""},
        {"/x/", "/x/", "", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
        {"/x/name.", "/x/", "name.", "."},
        {"/x/.profile", "/x/", ".profile", ".profile"},
        {"/x/caf\xc3\xa9.TXT", "/x/", "caf\xc3\xa9.TXT", ".TXT"},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(FolderPart(path), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(FileNamePart(path), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(ExtensionPart(path), QString::fromUtf8(c.extension)) << c.path;
        // The folder keeps its trailing separator, so folder plus name rebuilds every input here,
        // e.g. "/home/u/" + "a.zip".
        EXPECT_EQ(FolderPart(path) + FileNamePart(path), path);
    }
}

TEST(Paths, ChangeExtension)
{
    const struct
    {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"/a/b.txt", ".zip", "/a/b.zip"}, {"/a/b", ".zip", "/a/b.zip"},
        {"/a.d/b", "", "/a.d/b"},         {"/bin/wintarn.exe", "", "/bin/wintarn"},
        {"x.tar.gz", "", "x.tar"},        {"/a/b.", ".c", "/a/b.c"},
    };
    // An empty extension removes the old one, and only the last dot's part: "x.tar.gz" becomes
    // "x.tar". A bare trailing dot counts as an extension and is replaced.
    for (const auto& c : cases)
        EXPECT_EQ(ChangeExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.path;
}
