/*
 * Resolves the program's special folders from environment variables: a WINTARN_ override wins over
 * an absolute XDG or TMPDIR value, and fixed places under the home folder come last. Each
 * variable's value goes through RemoveTrailingSeparator before it is tested, and an unset variable
 * yields an empty string, which selects the fallback. createPrivateTempDir first checks the name
 * and creates base, then tries names with exclusive mkdir calls until one is free.
 */
#include "platform/SpecialFolders.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

namespace {

QString fromEnvironment(const char* name)
{
    return RemoveTrailingSeparator(qEnvironmentVariable(name));
}

// An XDG-style variable counts only when it holds an absolute path.
QString absoluteFromEnvironment(const char* name)
{
    const QString value = fromEnvironment(name);
    // A relative value comes back empty, so the caller falls back exactly as if the variable were
    // unset.
    return QDir::isAbsolutePath(value) ? value : QString();
}

QString dataHome()
{
    const QString xdg = absoluteFromEnvironment("XDG_DATA_HOME");
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : xdg;
}

QString overridden(const char* name, const QString& fallback)
{
    const QString value = fromEnvironment(name);
    return value.isEmpty() ? fallback : value;
}

QString randomSuffix()
{
    static constexpr char16_t alphabet[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix = QStringLiteral("-");
    // bounded(36) picks one of the 36 letters and digits and never the terminating zero, giving
    // suffixes like "-k3x9a0qz".
    for (int i = 0; i < 8; ++i)
        suffix += QChar(alphabet[QRandomGenerator::system()->bounded(36)]);
    return suffix;
}

} // namespace

QString SpecialFolders::windowsFolder()
{
    return overridden("WINTARN_WINDOWS_DIR", dataHome());
}

QString SpecialFolders::systemFolder()
{
    return overridden("WINTARN_SYSTEM_DIR", QDir::homePath() + QStringLiteral("/.local/lib"));
}

QString SpecialFolders::programsFolder()
{
    return overridden("WINTARN_PROGRAMS_DIR", dataHome() + QStringLiteral("/applications"));
}

QString SpecialFolders::temporaryBase()
{
    const QString tmpdir = absoluteFromEnvironment("TMPDIR");
    return overridden("WINTARN_TEMP_DIR", tmpdir.isEmpty() ? QStringLiteral("/tmp") : tmpdir);
}

QString SpecialFolders::createPrivateTempDir(const QString& base, const QString& preferredName)
{
    // A slash or a dot name would put the folder outside base or on base itself, so only a single
    // plain component is accepted.
    if (preferredName.contains(u'/') || preferredName == u"." || preferredName == u"..")
        return QString();
    if (base.isEmpty() || !QDir().mkpath(base)) return QString();
    const QString folder = RemoveTrailingSeparator(base) + u'/';
    const QString stem = preferredName.isEmpty() ? QStringLiteral("wintarn") : preferredName;
    // An empty preferred name is never tried bare, so even its first attempt carries a random
    // suffix.
    QString name = preferredName.isEmpty() ? stem + randomSuffix() : preferredName;
    // mkdir() fails with EEXIST for anything already at the name, a dangling link included,
    // and never follows a link there; that is what makes the folder ours alone.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = folder + name;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) return path;
        // Other errors, such as missing permission, would repeat for every name, so the search
        // stops at once.
        if (errno != EEXIST) return QString();
        name = stem + randomSuffix();
    }
    // Reached only after 100 names were all taken.
    return QString();
}

} // namespace platform
