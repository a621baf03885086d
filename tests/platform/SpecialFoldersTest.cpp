/*
 * Checks how SpecialFolders derives its four folders from HOME, XDG_DATA_HOME, TMPDIR and the
 * WINTARN_* overrides, and how createPrivateTempDir makes an owner-only folder. Each folder test
 * builds a FolderEnvironment so every variable the folders read is fixed for that test alone. The
 * private-folder tests work inside a QTemporaryDir and inspect results with lstat and QFileInfo,
 * so symbolic links are seen as links and not followed. Refused input shows up as an empty
 * returned path.
 */
#include "platform/SpecialFolders.h"

#include "QtPrinters.h"
#include "ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;
using testsupport::ScopedEnvironment;

namespace {

// Every variable the folders read, cleared or set for one test.
struct FolderEnvironment
{
    // HOME is always set and the four WINTARN_* overrides are always passed nullopt, so an
    // override left in the caller's environment cannot hide the fallback rules.
    FolderEnvironment(const char* home, const char* dataHome, const char* tmpdir)
        : m_home("HOME", QByteArray(home)), m_dataHome("XDG_DATA_HOME", value(dataHome)),
          m_tmpdir("TMPDIR", value(tmpdir)), m_windows("WINTARN_WINDOWS_DIR", std::nullopt),
          m_system("WINTARN_SYSTEM_DIR", std::nullopt),
          m_programs("WINTARN_PROGRAMS_DIR", std::nullopt), m_temp("WINTARN_TEMP_DIR", std::nullopt)
    {
    }
    // Null becomes nullopt, while an empty string stays a set but empty value; the third
    // FollowXdgLayout row depends on that difference.
    static std::optional<QByteArray> value(const char* text)
    {
        return text ? std::optional<QByteArray>(QByteArray(text)) : std::nullopt;
    }
    ScopedEnvironment m_home, m_dataHome, m_tmpdir, m_windows, m_system, m_programs, m_temp;
};

// lstat reads the link's own mode, not its target's. A failed call returns 0, which never equals
// 0700, so a missing path fails the check. The 07777 mask drops the file-type bits, so a directory
// with mode 040700 yields 0700.
mode_t permissionsOf(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// QFileInfo::isDir follows links, so a symlink to a directory would pass without the isSymLink
// test.
bool isRealDirectory(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

} // namespace

TEST(SpecialFolders, FollowXdgLayout)
{
    // From the rows: unset, empty and relative values fall back to HOME-based defaults, a trailing
    // slash is dropped ("/d/" gives "/d"), and programs is the windows folder plus /applications.
    const struct
    {
        const char* dataHome;
        const char* tmpdir;
        const char* windows;
        const char* programs;
        const char* temp;
    } cases[] = {
        {nullptr, nullptr, "/h/.local/share", "/h/.local/share/applications", "/tmp"},
        {"/d/", "/t/", "/d", "/d/applications", "/t"},
        {"", "", "/h/.local/share", "/h/.local/share/applications", "/tmp"},
        // relative values are not to be trusted
        {"rel/data", "rel/tmp", "/h/.local/share", "/h/.local/share/applications", "/tmp"},
    };
    for (const auto& c : cases) {
        FolderEnvironment environment("/h", c.dataHome, c.tmpdir);
        const char* label = c.dataHome ? c.dataHome : "(unset)";
        EXPECT_EQ(SpecialFolders::windowsFolder(), QString::fromUtf8(c.windows)) << label;
        EXPECT_EQ(SpecialFolders::programsFolder(), QString::fromUtf8(c.programs)) << label;
        EXPECT_EQ(SpecialFolders::temporaryBase(), QString::fromUtf8(c.temp)) << label;
        // The system folder stays at HOME/.local/lib whatever XDG_DATA_HOME holds.
        EXPECT_EQ(SpecialFolders::systemFolder(), QStringLiteral("/h/.local/lib")) << label;
    }
}

TEST(SpecialFolders, EnvironmentOverridesWin)
{
    // XDG_DATA_HOME and TMPDIR are set here, so the expected values show the overrides win over
    // them; "/w/" also loses its trailing slash.
    FolderEnvironment environment("/h", "/d", "/t");
    ScopedEnvironment windows("WINTARN_WINDOWS_DIR", QByteArray("/w/"));
    ScopedEnvironment system("WINTARN_SYSTEM_DIR", QByteArray("/s"));
    ScopedEnvironment programs("WINTARN_PROGRAMS_DIR", QByteArray("/p"));
    ScopedEnvironment temp("WINTARN_TEMP_DIR", QByteArray("/x"));
    EXPECT_EQ(SpecialFolders::windowsFolder(), QStringLiteral("/w"));
    EXPECT_EQ(SpecialFolders::systemFolder(), QStringLiteral("/s"));
    EXPECT_EQ(SpecialFolders::programsFolder(), QStringLiteral("/p"));
    EXPECT_EQ(SpecialFolders::temporaryBase(), QStringLiteral("/x"));
}

TEST(SpecialFolders, PrivateTempDirIsNewAndOwnerOnly)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Neither TEMP nor nested exists yet, so the call has to create the missing parents of the
    // base.
    const QString base = root.filePath(QStringLiteral("TEMP/nested"));

    const QString made = SpecialFolders::createPrivateTempDir(base, QStringLiteral("a1b2c3d4e5f6"));
    EXPECT_EQ(made, base + QStringLiteral("/a1b2c3d4e5f6"));
    EXPECT_TRUE(isRealDirectory(made));
    EXPECT_EQ(permissionsOf(made), 0700u);

    // An empty name lets the function pick its own name, which must differ from the one taken
    // above.
    const QString random = SpecialFolders::createPrivateTempDir(base, QString());
    EXPECT_TRUE(isRealDirectory(random));
    EXPECT_NE(random, made);
}

// Whatever sits at the wanted name is left alone and a fresh folder is made beside it.
TEST(SpecialFolders, PrivateTempDirNeverReusesOrFollowsExistingName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = root.path();
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    QDir(base).mkdir(QStringLiteral("folder"));
    QFile::link(elsewhere, root.filePath(QStringLiteral("link")));
    QFile::link(root.filePath(QStringLiteral("missing")),
                root.filePath(QStringLiteral("dangling")));
    QFile file(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    for (const QString& name : {QStringLiteral("folder"), QStringLiteral("link"),
                                QStringLiteral("dangling"), QStringLiteral("file")}) {
        // A folder, a link to a folder, a dangling link and a plain file each force a new name of
        // the form name, a dash, then a suffix.
        const QString made = SpecialFolders::createPrivateTempDir(base, name);
        EXPECT_NE(made, root.filePath(name)) << name.toStdString();
        EXPECT_TRUE(made.startsWith(root.filePath(name) + u'-')) << made.toStdString();
        EXPECT_TRUE(isRealDirectory(made)) << made.toStdString();
        EXPECT_EQ(permissionsOf(made), 0700u) << made.toStdString();
    }
    // An empty target shows nothing was made through the link, and an absent "missing" shows the
    // dangling link was not followed.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("link"))).isSymLink());
}

TEST(SpecialFolders, PrivateTempDirRefusesBadInput)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QFile file(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A name with a slash, "..", a base that is a plain file and an empty base each give an empty
    // path.
    EXPECT_TRUE(SpecialFolders::createPrivateTempDir(root.path(), QStringLiteral("a/b")).isEmpty());
    EXPECT_TRUE(SpecialFolders::createPrivateTempDir(root.path(), QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(
        SpecialFolders::createPrivateTempDir(file.fileName(), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(SpecialFolders::createPrivateTempDir(QString(), QStringLiteral("x")).isEmpty());
}
