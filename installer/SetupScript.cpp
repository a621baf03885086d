/*
 * Turns the setup script into TInstallSettings, one key at a time through ProfileFile::readString.
 * Read maps the script's DestDir through ProposedDestination and keeps the script's own value in
 * ForeignDestDir when it had to be replaced. ReadList gathers the numbered list keys, and
 * FlagValue turns the [Boot] values into flags. Two string helpers outside the namespace split
 * comma entries and take a program's file name.
 */
#include "installer/SetupScript.h"

#include "platform/ProfileFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using platform::ProfileFile;

// Fields are counted from 1. EntryField("a,b,c", 2) gives "b", while n of 0 or 4 gives an empty
// string.
QString EntryField(const QString& entry, int n)
{
    const QStringList fields = entry.split(u',');
    return n >= 1 && n <= fields.size() ? fields.at(n - 1) : QString();
}

QString MainProgramName(const QString& mainExe)
{
    // Either separator counts. "C:\Apps\tool.exe" gives "tool.exe". With no separator, both
    // searches give -1, the cut stays at -1, and the whole string is returned.
    const qsizetype cut = std::max(mainExe.lastIndexOf(u'/'), mainExe.lastIndexOf(u'\\'));
    return mainExe.mid(cut + 1);
}

namespace SetupScript {

namespace {

QStringList ReadList(const QString& path, const QString& section, const QString& keyPrefix)
{
    QStringList list;
    // Keys run from prefix0 to prefix30, so a list holds at most 31 entries. A gap ends the list,
    // so entries after an empty key are never read.
    for (int n = 0; n <= 30; ++n) {
        const QString value =
            ProfileFile::readString(path, section, keyPrefix + QString::number(n));
        if (value.isEmpty()) break;
        list.append(value);
    }
    return list;
}

} // namespace

bool FlagValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    // "0x1F" gives 31 and so true. "0", "abc" and a bare "0x" give false, because the conversion
    // fails or yields zero.
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toLongLong(&ok, 16);
    else
        value = trimmed.toLongLong(&ok, 10);
    return ok && value != 0;
}

QString ProposedDestination(const QString& scriptValue, const QString& productName,
                            const QString& home)
{
    const QString value = scriptValue.trimmed();
    if (value.isEmpty()) return QString();
    // With home /home/u, "~" gives /home/u and "~/Apps/../Tool" gives /home/u/Tool.
    if (value == u'~' || value.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(home + value.mid(1));
    // A backslash anywhere, or a drive letter such as "C:", marks the value as foreign. So
    // "/opt\x" is not kept as an absolute path.
    const bool foreign = value.contains(u'\\') || (value.size() >= 2 && value.at(1) == u':');
    if (value.startsWith(u'/') && !foreign) return QDir::cleanPath(value);
    // Another system's path (or a bare name): the product's folder under the user's own
    // program area, named after the last folder the script gave.
    const QStringList parts =
        value.mid(value.size() >= 2 && value.at(1) == u':' ? 2 : 0)
            .split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    QString folder = parts.isEmpty() ? QString() : parts.last();
    if (folder.isEmpty() || folder == QLatin1String(".") || folder == QLatin1String(".."))
        folder = productName;
    folder.replace(u'/', u'-');
    // Checked again after falling back to the product name. An empty name, or a name of "." or
    // "..", would otherwise make the path point at .local/opt itself or its parent.
    if (folder.isEmpty() || folder == QLatin1String(".") || folder == QLatin1String(".."))
        folder = QStringLiteral("product");
    return QDir::cleanPath(home + QStringLiteral("/.local/opt/") + folder);
}

bool Read(const QString& path, TInstallSettings& settings)
{
    if (!QFileInfo(path).isFile()) return false;
    const auto text = [&](const char* section, const char* key) {
        return ProfileFile::readString(path, QLatin1String(section), QLatin1String(key));
    };
    const auto flag = [&](const char* key) { return FlagValue(text("Boot", key)); };

    // Reset first, so flags from an earlier read cannot survive a script that omits them.
    settings.BootFlags = TBootFlags();
    settings.BootFlags.License = flag("License");
    settings.BootFlags.ReadMe = flag("ReadMe");
    settings.BootFlags.Splash = flag("Splash");
    settings.BootFlags.Logo = flag("Logo");
    settings.BootFlags.Background = flag("Background");

    settings.Name = text("Product", "Name");
    settings.Version = text("Product", "Version");
    settings.Vendor = text("Product", "Vendor");
    settings.Author = text("Product", "Author");
    settings.MainEXE = text("Product", "MainEXE");
    settings.ProgGroup = text("Product", "ProgGroup");
    const QString destination = text("Product", "DestDir");
    settings.DestDir = ProposedDestination(destination, settings.Name, QDir::homePath());
    // Kept only when the proposal replaced the script's path. "/opt/x/" cleans to the proposed
    // /opt/x and is dropped. "C:\Apps\Tool" differs and is kept. Values starting with '~' are
    // never kept.
    settings.ForeignDestDir = !destination.isEmpty() &&
                                      settings.DestDir != QDir::cleanPath(destination) &&
                                      !destination.startsWith(u'~')
                                  ? destination
                                  : QString();

    settings.SplashBitmap = text("Bitmaps", "Splash");
    settings.LogoBitmap = text("Bitmaps", "Logo");
    settings.BackgroundBitmap = text("Bitmaps", "Background");
    settings.LicenseText = text("TextFiles", "License");
    settings.ReadmeText = text("TextFiles", "Readme");

    settings.InstallFiles = ReadList(path, QStringLiteral("InstallFiles"), QStringLiteral("File"));
    settings.WindowsFiles = ReadList(path, QStringLiteral("WindowsFiles"), QStringLiteral("File"));
    settings.SystemFiles = ReadList(path, QStringLiteral("SystemFiles"), QStringLiteral("File"));
    settings.LocalKeys = ReadList(path, QStringLiteral("LocalKey"), QStringLiteral("Key"));
    settings.CurrentKeys = ReadList(path, QStringLiteral("CurrentKey"), QStringLiteral("Key"));
    return true;
}

} // namespace SetupScript
