/*
 * Builds a throwaway home for each installer test. The constructor makes a unique temporary root,
 * points the home, XDG, registry and temp variables into it, clears the three Windows-style folder
 * variables, and links the unzip library into the setup folder. Each ScopedEnvironment is held in
 * m_environment, so the variables stay set for the fixture's life. The helpers write, read and
 * list files under that root and pack archives into the setup folder.
 */
#include "InstallerFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// QTemporaryDir replaces the XXXXXX tail with random characters, so the tests never share a root.
// A WINTARN_TEST_TMP base is created first so that the template's parent folder exists.
QString TestBase()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + QStringLiteral("/installer-test-XXXXXX");
    QDir().mkpath(base);
    return base + QStringLiteral("/installer-test-XXXXXX");
}

} // namespace

InstallerFixture::InstallerFixture() : m_root(TestBase())
{
    const auto set = [this](const char* name, const QString& value) {
        m_environment.push_back(
            std::make_unique<testsupport::ScopedEnvironment>(name, value.toUtf8()));
    };
    set("HOME", home());
    set("XDG_DATA_HOME", home() + QStringLiteral("/.local/share"));
    set("XDG_CONFIG_HOME", home() + QStringLiteral("/.config"));
    set("WINTARN_REGISTRY", home() + QStringLiteral("/.config/wintarn/registry.db"));
    set("WINTARN_TEMP_DIR", root() + QStringLiteral("/tmp"));
    // These three get std::nullopt instead of a value, so no folder setting from the calling
    // environment reaches the test.
    for (const char* name : {"WINTARN_WINDOWS_DIR", "WINTARN_SYSTEM_DIR", "WINTARN_PROGRAMS_DIR"})
        m_environment.push_back(
            std::make_unique<testsupport::ScopedEnvironment>(name, std::nullopt));
    QDir().mkpath(home());
    QDir().mkpath(root() + QStringLiteral("/tmp"));
    QDir().mkpath(setupFolder());
    // A link rather than a copy, so the setup folder always sees the library built beside the test
    // program.
    QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/libtarnunzip.so"),
                setupFolder() + QStringLiteral("/libtarnunzip.so"));
}

void InstallerFixture::writeFile(const QString& path, const QByteArray& content) const
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // On failure ASSERT_TRUE returns from writeFile and records a fatal failure that carries the
    // path, so nothing is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray InstallerFixture::readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields the text "<missing>", so a failed comparison shows a
    // readable value instead of an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList InstallerFixture::tree(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get a trailing slash, so "a/" and "a/b.txt" both appear. Sorting makes the list
        // independent of iteration order.
        names.append(QDir(folder).relativeFilePath(path) +
                     (QFileInfo(path).isDir() ? QStringLiteral("/") : QString()));
    }
    names.sort();
    return names;
}

void InstallerFixture::makeInstallLibrary(const QList<testsupport::ArchiveFile>& files) const
{
    // Both archive helpers stage through root()/stage and differ only in the archive's name.
    testsupport::ArchiveMaker(root() + QStringLiteral("/stage"))
        .make(setupFolder() + QStringLiteral("/install.lib"), files);
}

void InstallerFixture::makeSetupLibrary(const QList<testsupport::ArchiveFile>& files) const
{
    testsupport::ArchiveMaker(root() + QStringLiteral("/stage"))
        .make(setupFolder() + QStringLiteral("/setup.lib"), files);
}
