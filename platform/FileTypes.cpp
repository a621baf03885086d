/*
 * Resolves file types, icons and default applications as XDG desktops do, and registers or
 * unregisters the program's own associations. mimeTypeFor matches names by extension only; icons
 * are looked up once per MIME type and kept in a list whose indexes callers hold.
 * defaultApplication, defaultProgramFor and extensionsWithDefaultApplication each build a fresh
 * AssociationIndex from every mimeapps.list, defaults.list, mimeinfo.cache or scanned applications
 * folder in precedence order, and desktop ids become applications only when asked for.
 * registerAssociation writes a MIME package when the type is not otherwise known, a hidden
 * .desktop file, file-manager menus, the user's mimeapps.list and optionally a template;
 * unregisterAssociation undoes these from the same derived names.
 */
#include "platform/FileTypes.h"

#include "platform/DesktopEntry.h"
#include "platform/FileManagerActions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

const QString kDesktopEntry = u"Desktop Entry"_s;
const QString kDefaultApplications = u"Default Applications"_s;
const QString kAddedAssociations = u"Added Associations"_s;
const QString kRemovedAssociations = u"Removed Associations"_s;
const QString kOctetStream = u"application/octet-stream"_s;

// An XDG base directory from the environment; relative values are invalid and ignored.
QString baseDirectory(const char* variable, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // With XDG_DATA_HOME unset or relative, dataHome gives "<home>/.local/share".
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + fallbackBelowHome;
}

QStringList directoryList(const char* variable, const QString& fallback)
{
    QString value = qEnvironmentVariable(variable);
    // An empty variable takes the fallback; relative entries of either are dropped.
    if (value.isEmpty()) value = fallback;
    QStringList result;
    for (const QString& dir : value.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) result.append(QDir::cleanPath(dir));
    return result;
}

QStringList dataDirectories()
{
    return directoryList("XDG_DATA_DIRS", u"/usr/local/share:/usr/share"_s);
}

QStringList configDirectories()
{
    return directoryList("XDG_CONFIG_DIRS", u"/etc/xdg"_s);
}

QStringList currentDesktops()
{
    QStringList desktops;
    for (const QString& name :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(name.toLower());
    return desktops;
}

// Applications folders, most important first.
QStringList applicationsFolders()
{
    QStringList folders{FileTypes::applicationsFolder()};
    for (const QString& dir : dataDirectories())
        folders.append(dir + u"/applications"_s);
    // removeDuplicates keeps the first copy, so the user's folder stays first even when
    // XDG_DATA_DIRS also lists it.
    folders.removeDuplicates();
    return folders;
}

// One source of associations, in precedence order.
struct AssociationSource
{
    enum Kind { List, Cache, Scan };
    Kind kind;
    QString path; // the file, or for Scan the folder whose .desktop files are read
};

// The places the XDG MIME applications rules read, most important first: the desktop-specific
// and plain mimeapps.list of the config folders, then of each applications folder followed by
// that folder's legacy defaults.list and its mimeinfo.cache (or, without a cache, its .desktop
// files themselves, which is what a freshly written folder nobody has indexed looks like).
QList<AssociationSource> associationSources()
{
    QList<AssociationSource> sources;
    const QStringList desktops = currentDesktops();
    auto addLists = [&](const QString& folder) {
        // The desktop-specific lists of a folder come before its plain mimeapps.list.
        for (const QString& desktop : desktops)
            sources.append(
                {AssociationSource::List, folder + u'/' + desktop + u"-mimeapps.list"_s});
        sources.append({AssociationSource::List, folder + u"/mimeapps.list"_s});
    };
    addLists(FileTypes::configHome());
    for (const QString& dir : configDirectories())
        addLists(dir);
    for (const QString& folder : applicationsFolders()) {
        addLists(folder);
        sources.append({AssociationSource::List, folder + u"/defaults.list"_s});
        const QString cache = folder + u"/mimeinfo.cache"_s;
        // A folder with a cache is read only through it; its .desktop files are scanned only when
        // there is no cache.
        if (QFileInfo::exists(cache))
            sources.append({AssociationSource::Cache, cache});
        else
            sources.append({AssociationSource::Scan, folder});
    }
    return sources;
}

// The application with this desktop-file id: the first applications folder that has the file
// decides (a hidden entry there hides the id everywhere). "vendor-app.desktop" may also live
// at "vendor/app.desktop".
DesktopApplication findApplication(const QString& desktopId)
{
    // A slash in the id is rejected since the loop below makes the slash forms itself.
    if (desktopId.isEmpty() || desktopId.contains(u'/')) return {};
    for (const QString& folder : applicationsFolders()) {
        QString relative = desktopId;
        while (true) {
            const QString path = folder + u'/' + relative;
            // The first file found decides even when readDesktopFile rejects it, so a hidden entry
            // stops the search.
            if (QFileInfo(path).isFile()) return FileTypes::readDesktopFile(path, desktopId);
            const qsizetype dash = relative.indexOf(u'-');
            if (dash < 0) break;
            // Each pass turns the next dash into a folder step: "a-b-c.desktop", then
            // "a/b-c.desktop", then "a/b/c.desktop".
            relative[dash] = u'/';
        }
    }
    return {};
}

// The associations of all sources, resolved per MIME type by the XDG rules: defaults first
// (first installed one wins), then the added and cached associations that a more important
// source has not removed.
class AssociationIndex
{
public:
    explicit AssociationIndex(const QMimeDatabase& database) : m_database(database)
    {
        // Sources are read most important first; the removal handling in read depends on that
        // order.
        for (const AssociationSource& source : associationSources())
            read(source);
    }

    DesktopApplication defaultFor(const QString& mimeType)
    {
        const QString name = canonical(mimeType);
        // Default ids are tried in order and ones that do not resolve to an installed application
        // are skipped.
        for (const QString& id : m_defaults.value(name))
            if (const DesktopApplication app = application(id); app.isValid()) return app;
        // Only with no usable default does the first usable added or cached association answer.
        for (const QString& id : m_associated.value(name))
            if (const DesktopApplication app = application(id); app.isValid()) return app;
        return {};
    }

    // The type itself, then its ancestors breadth first, octet-stream (everything's ancestor)
    // excluded.
    DesktopApplication defaultWithParentsFor(const QMimeType& type)
    {
        QStringList queue{type.name()};
        QSet<QString> seen;
        while (!queue.isEmpty()) {
            const QString name = queue.takeFirst();
            // The seen set stops a type reached through two parents from being tried twice.
            if (name == kOctetStream || seen.contains(name)) continue;
            seen.insert(name);
            if (const DesktopApplication app = defaultFor(name); app.isValid()) return app;
            // Parents go to the back of the queue, so all types one step up are tried before any
            // two steps up.
            queue += m_database.mimeTypeForName(name).parentMimeTypes();
        }
        return {};
    }

    QStringList knownTypes() const
    {
        QSet<QString> names;
        for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it)
            names.insert(it.key());
        for (auto it = m_associated.cbegin(); it != m_associated.cend(); ++it)
            names.insert(it.key());
        return QStringList(names.cbegin(), names.cend());
    }

private:
    QString canonical(const QString& name) const
    {
        const QMimeType type = m_database.mimeTypeForName(name);
        // An alias resolves to its canonical name, so entries written under either land on one
        // key; unknown names stay as written.
        return type.isValid() ? type.name() : name;
    }

    DesktopApplication application(const QString& id)
    {
        auto found = m_applications.constFind(id);
        // Misses are cached too, as invalid applications, so one index looks each id up on disk
        // once.
        if (found == m_applications.cend()) found = m_applications.insert(id, findApplication(id));
        return *found;
    }

    void associate(const QString& mimeType, const QStringList& ids)
    {
        const QString name = canonical(mimeType);
        // operator[] creates an empty set for a type with no removals yet.
        const QSet<QString>& removed = m_removed[name];
        QStringList& list = m_associated[name];
        for (const QString& id : ids)
            if (!removed.contains(id) && !list.contains(id)) list.append(id);
    }

    void read(const AssociationSource& source)
    {
        if (source.kind == AssociationSource::Scan) {
            scan(source.path);
            return;
        }
        const DesktopEntry entry = DesktopEntry::fromFile(source.path);
        if (source.kind == AssociationSource::Cache) {
            for (const QString& type : entry.keys(u"MIME Cache"_s))
                associate(type, entry.list(u"MIME Cache"_s, type));
            return;
        }
        for (const QString& type : entry.keys(kDefaultApplications))
            m_defaults[canonical(type)] += entry.list(kDefaultApplications, type);
        // A removal in a file applies to that file's additions too and to everything less
        // important; an addition in a more important file already went in before it.
        for (const QString& type : entry.keys(kRemovedAssociations))
            for (const QString& id : entry.list(kRemovedAssociations, type))
                m_removed[canonical(type)].insert(id);
        // Additions come after the removals of the same file, so that file's own removals already
        // apply to them.
        for (const QString& type : entry.keys(kAddedAssociations))
            associate(type, entry.list(kAddedAssociations, type));
    }

    void scan(const QString& folder)
    {
        const QDir dir(folder);
        if (!dir.exists()) return;
        // Sorted by name so a scan adds ids in a stable order.
        for (const QString& file : dir.entryList({u"*.desktop"_s}, QDir::Files, QDir::Name)) {
            const DesktopEntry entry = DesktopEntry::fromFile(dir.filePath(file));
            for (const QString& type : entry.list(kDesktopEntry, u"MimeType"_s))
                associate(type, {file});
        }
    }

    const QMimeDatabase& m_database;
    QHash<QString, QStringList> m_defaults;
    QHash<QString, QStringList> m_associated;
    QHash<QString, QSet<QString>> m_removed;
    QHash<QString, DesktopApplication> m_applications;
};

QString slug(const QString& text)
{
    QString result;
    // "My Zip Files!" gives "my-zip-files": each run of other characters becomes one dash, none at
    // the start, and the trailing one is chopped.
    for (const QChar c : text.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            result += c;
        else if (!result.isEmpty() && !result.endsWith(u'-'))
            result += u'-';
    }
    while (result.endsWith(u'-'))
        result.chop(1);
    return result;
}

QString capitalised(QString text)
{
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

bool runQuietly(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Output is discarded while error output still reaches this process's stderr.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(path, arguments);
    // A tool that runs over ten seconds is killed and counted as failed.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // A crash or a non-zero exit code counts as failure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString execLine(const QString& program, const QStringList& before, const QStringList& after)
{
    return DesktopEntry::execValue(program, before, u"%f"_s, after);
}

// What a file of the type gets as the "new file" template: a zip archive with no entries (an
// empty file is no archive, and file managers would not open it with the archive's program);
// other types an empty file.
QByteArray templateContents(const QString& mimeType)
{
    // unregisterAssociation compares a template with these same bytes before deleting it, so a
    // template holding other contents stays.
    if (mimeType == u"application/zip")
        return QByteArrayLiteral("PK\x05\x06") + QByteArray(18, '\0');
    return {};
}

// What Icon= gets: an image file or theme name as given, else the type's own theme icon.
QString desktopIconFor(const QString& iconPath, const QMimeType& type)
{
    // Only the part before the first comma of the icon path is used; the rest is ignored.
    const QString location = iconPath.section(u',', 0, 0).trimmed();
    if (QFileInfo(location).isAbsolute() && QFileInfo(location).isFile() &&
        QImageReader(location).canRead())
        return location;
    if (!location.isEmpty() && !location.contains(u'/') && !location.contains(u'\\') &&
        !QIcon::fromTheme(location).isNull())
        return location;
    // Unknown or default types get the generic application icon name.
    return type.isValid() && !type.isDefault() ? type.genericIconName()
                                               : u"application-x-generic"_s;
}

QString mimePackagePath(const QString& mimeType)
{
    // "application/x-wintarn-foo" gives "<data home>/mime/packages/application-x-wintarn-foo.xml".
    return FileTypes::dataHome() + u"/mime/packages/"_s + slug(mimeType) + u".xml"_s;
}

bool writeMimePackage(const QString& mimeType, const QString& extension, const QString& comment)
{
    const QString path = mimePackagePath(mimeType);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // QSaveFile writes to a temporary file and replaces the package only on commit, so a failed
    // write leaves the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(u"mime-info"_s);
    xml.writeDefaultNamespace(u"http://www.freedesktop.org/standards/shared-mime-info"_s);
    xml.writeStartElement(u"mime-type"_s);
    xml.writeAttribute(u"type"_s, mimeType);
    xml.writeTextElement(u"comment"_s, comment);
    xml.writeEmptyElement(u"glob"_s);
    // The glob is "*" plus the extension as given; registerAssociation passes it lowercased with
    // its dot.
    xml.writeAttribute(u"pattern"_s, u'*' + extension);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError() && file.commit();
}

void updateMimeCache()
{
    const QString mime = FileTypes::dataHome() + u"/mime"_s;
    // The database tool runs only when a packages folder exists, so nothing is built for a user
    // without packages.
    if (QFileInfo(mime + u"/packages"_s).isDir()) runQuietly(u"update-mime-database"_s, {mime});
}

QString templatePath(const DesktopAssociation& association)
{
    const QString folder = FileTypes::templatesFolder();
    if (folder.isEmpty()) return {};
    QString name = association.typeName.isEmpty() ? association.keyName : association.typeName;
    // '/' is replaced so a type name stays one file name: type "Zip archive" and extension ".ZIP"
    // give "<templates>/Zip archive.zip".
    name.replace(u'/', u'-');
    return folder + u'/' + name + association.extension.toLower();
}

QString mimeAppsPath()
{
    return FileTypes::configHome() + u"/mimeapps.list"_s;
}

// Drops one id from a list key of mimeapps.list, and the key when nothing is left.
void removeFromList(DesktopEntry& entry, const QString& group, const QString& type,
                    const QString& id)
{
    // A missing key stays missing rather than being written empty.
    if (!entry.contains(group, type)) return;
    QStringList ids = entry.list(group, type);
    ids.removeAll(id);
    if (ids.isEmpty())
        entry.remove(group, type);
    else
        entry.setList(group, type, ids);
}

} // namespace

FileTypes& FileTypes::instance()
{
    // A function-local static: one instance, built on first use.
    static FileTypes fileTypes;
    return fileTypes;
}

FileTypes::FileTypes()
{
    setUpIconTheme();
}

void FileTypes::setUpIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    paths += dataHome() + u"/icons"_s;
    for (const QString& dir : dataDirectories())
        paths += dir + u"/icons"_s;
    paths.removeDuplicates();
    // The user's and system data folders' icons folders join the search paths so themes installed
    // there are found.
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    // Adwaita becomes the theme when none or only hicolor is set, else only the fallback, and only
    // when no fallback is set.
    if (theme.isEmpty() || theme == u"hicolor") {
        // Adwaita has the generic MIME icons every type falls back to.
        for (const QString& path : std::as_const(paths))
            if (QFileInfo::exists(path + u"/Adwaita/index.theme"_s)) {
                QIcon::setThemeName(u"Adwaita"_s);
                break;
            }
    } else if (QIcon::fallbackThemeName().isEmpty()) {
        QIcon::setFallbackThemeName(u"Adwaita"_s);
    }
}

QMimeType FileTypes::mimeTypeFor(const QString& fileName) const
{
    // Glob patterns only: the name need not exist, and if it does it is not opened.
    return m_database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
}

QString FileTypes::typeNameFor(const QString& fileName)
{
    const QMimeType type = mimeTypeFor(fileName);
    if (!type.isValid() || type.isDefault()) return {};
    auto found = m_typeNameByMime.constFind(type.name());
    // The type's comment is cached per type name with its first letter upper-cased.
    if (found == m_typeNameByMime.cend())
        found = m_typeNameByMime.insert(type.name(), capitalised(type.comment()));
    return *found;
}

QString FileTypes::typeNameForExtension(const QString& extension)
{
    return typeNameFor(nameWithExtension(extension));
}

QString FileTypes::nameWithExtension(const QString& extension)
{
    // "zip" and ".zip" both give "x.zip", a name that only serves the extension match.
    return extension.startsWith(u'.') ? u"x"_s + extension : u"x."_s + extension;
}

int FileTypes::addIcon(const QString& cacheKey, const QIcon& icon)
{
    // Icons are only ever appended, so an index once handed out stays valid.
    m_icons.append(icon);
    const int index = int(m_icons.size() - 1);
    m_iconIndexByType.insert(cacheKey, index);
    return index;
}

QIcon FileTypes::iconForMimeType(const QMimeType& type)
{
    // The first name the theme has wins; empty names are skipped.
    for (const QString& name : {type.iconName(), type.genericIconName(), u"text-x-generic"_s,
                                u"application-x-generic"_s}) {
        if (name.isEmpty()) continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) return icon;
    }
    // No theme at all: the style's plain page.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app->style()->standardIcon(QStyle::SP_FileIcon);
    return {};
}

int FileTypes::iconIndexFor(const QString& fileName)
{
    const QMimeType type = mimeTypeFor(fileName);
    // Names with no valid type share the octet-stream slot.
    const QString key = type.isValid() ? type.name() : kOctetStream;
    if (const auto found = m_iconIndexByType.constFind(key); found != m_iconIndexByType.cend())
        return *found;
    return addIcon(key, iconForMimeType(type));
}

int FileTypes::folderIconIndex(bool open)
{
    // Keys with a space can never be MIME type names.
    const QString key = open ? u"folder open"_s : u"folder closed"_s;
    if (const auto found = m_iconIndexByType.constFind(key); found != m_iconIndexByType.cend())
        return *found;
    QIcon icon;
    if (open) icon = QIcon::fromTheme(u"folder-open"_s);
    if (icon.isNull()) icon = QIcon::fromTheme(u"folder"_s);
    if (icon.isNull())
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            icon = app->style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirIcon);
    return addIcon(key, icon);
}

QIcon FileTypes::icon(int index) const
{
    // An out-of-range index gives a null icon.
    return index >= 0 && index < m_icons.size() ? m_icons[index] : QIcon();
}

QIcon FileTypes::iconFromLocation(const QString& location)
{
    if (location.isEmpty()) return {};
    const QFileInfo info(location);
    if (info.isAbsolute()) {
        if (!info.isFile()) return {};
        // An absolute file that is no readable image is treated as a program, looked up by its
        // file name in the theme.
        if (QImageReader(location).canRead()) return QIcon(location);
        // A program: many install their icon under the program's own name.
        return QIcon::fromTheme(info.fileName());
    }
    // A relative path is rejected; only a bare name is a theme icon name.
    if (location.contains(u'/') || location.contains(u'\\')) return {};
    return QIcon::fromTheme(location);
}

DesktopApplication FileTypes::readDesktopFile(const QString& path, const QString& desktopId)
{
    const DesktopEntry entry = DesktopEntry::fromFile(path);
    // Only Application entries not marked Hidden=true count.
    if (entry.value(kDesktopEntry, u"Type"_s) != u"Application" ||
        entry.value(kDesktopEntry, u"Hidden"_s) == u"true")
        return {};
    const QString tryExec = entry.value(kDesktopEntry, u"TryExec"_s);
    // A TryExec program that cannot be found rejects the entry.
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty()) return {};
    DesktopApplication app;
    app.exec = entry.value(kDesktopEntry, u"Exec"_s);
    const QStringList arguments = DesktopEntry::splitExec(app.exec);
    // An Exec with no arguments gives no program, so the entry is rejected.
    if (arguments.isEmpty()) return {};
    app.desktopId = desktopId;
    app.desktopFile = path;
    app.name = entry.value(kDesktopEntry, u"Name"_s);
    const QString found = QStandardPaths::findExecutable(arguments.first());
    // When the first word is not found on the search path it is kept as written.
    app.program = found.isEmpty() ? arguments.first() : found;
    return app;
}

DesktopApplication FileTypes::defaultApplication(const QString& mimeType) const
{
    const QMimeType type = m_database.mimeTypeForName(mimeType);
    // A name the database does not know is looked up as written, with no parents to fall back on.
    if (!type.isValid()) return AssociationIndex(m_database).defaultFor(mimeType);
    return AssociationIndex(m_database).defaultWithParentsFor(type);
}

QString FileTypes::defaultProgramFor(const QString& fileName) const
{
    const QMimeType type = mimeTypeFor(fileName);
    // A name that only matches the default type gets no program.
    if (!type.isValid() || type.isDefault()) return {};
    return AssociationIndex(m_database).defaultWithParentsFor(type).program;
}

QStringList FileTypes::extensionsWithDefaultApplication() const
{
    AssociationIndex index(m_database);
    QSet<QString> suffixes;
    for (const QMimeType& type : m_database.allMimeTypes())
        for (const QString& suffix : type.suffixes())
            // Plain one-part suffixes only: the callers build "*.<ext>" patterns from them.
            if (!suffix.isEmpty() && std::none_of(suffix.cbegin(), suffix.cend(), [](QChar c) {
                    // Suffixes holding a dot or a glob character are left out.
                    return c == u'.' || c == u'*' || c == u'?' || c == u'[';
                }))
                suffixes.insert(u'.' + suffix.toLower());
    // A suffix can belong to several types; what counts is the type a file name gets.
    QHash<QString, bool> hasDefault;
    QStringList extensions;
    for (const QString& suffix : std::as_const(suffixes)) {
        // The type is taken from a file name, which can differ from the type that listed the
        // suffix.
        const QMimeType type = mimeTypeFor(nameWithExtension(suffix));
        if (!type.isValid() || type.isDefault()) continue;
        auto known = hasDefault.constFind(type.name());
        if (known == hasDefault.cend())
            known = hasDefault.insert(type.name(), index.defaultWithParentsFor(type).isValid());
        if (*known) extensions.append(suffix);
    }
    return extensions;
}

QString FileTypes::dataHome()
{
    return baseDirectory("XDG_DATA_HOME", u".local/share"_s);
}

QString FileTypes::configHome()
{
    return baseDirectory("XDG_CONFIG_HOME", u".config"_s);
}

QString FileTypes::applicationsFolder()
{
    return dataHome() + u"/applications"_s;
}

QString FileTypes::templatesFolder()
{
    const QString home = QDir::homePath();
    QString folder = home + u"/Templates"_s;
    QFile dirs(configHome() + u"/user-dirs.dirs"_s);
    if (dirs.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : dirs.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.startsWith(u"XDG_TEMPLATES_DIR=")) continue;
            QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            if (value.startsWith(u"$HOME"))
                value = home + value.mid(5);
            else if (!QDir::isAbsolutePath(value))
                continue;
            // Each valid line replaces the last, so the last one in the file wins.
            folder = QDir::cleanPath(value);
        }
    }
    // The folder set to the home folder itself means "no templates".
    return QDir::cleanPath(folder) == QDir::cleanPath(home) ? QString() : folder;
}

QStringList FileTypes::actionIdsFor(const DesktopAssociation& association)
{
    QStringList ids;
    for (const DesktopAction& action : association.actions) {
        QString id = slug(action.menuText);
        // A menu text with no letters or digits gives the id "command".
        if (id.isEmpty()) id = u"command"_s;
        const QString base = id;
        // Repeats get a number: two "Open" commands give "open" and "open-2".
        for (int n = 2; ids.contains(id); ++n)
            id = base + u'-' + QString::number(n);
        ids.append(id);
    }
    return ids;
}

QString FileTypes::actionExec(const QString& program, const DesktopAction& action,
                              const QString& fileCode)
{
    // The parameter text is split into arguments by QProcess's own splitting rules.
    const QStringList parameters = QProcess::splitCommand(action.parameters);
    // parametersAfterFile decides whether the parameters go after the file code or before it.
    return action.parametersAfterFile ? DesktopEntry::execValue(program, {}, fileCode, parameters)
                                      : DesktopEntry::execValue(program, parameters, fileCode, {});
}

QString FileTypes::desktopIdFor(const QString& keyName)
{
    const QString base = slug(keyName);
    // "My Zip" gives "wintarn-my-zip.desktop"; a key with no letters or digits gives
    // "wintarn-association.desktop".
    return u"wintarn-"_s + (base.isEmpty() ? u"association"_s : base) + u".desktop"_s;
}

QString FileTypes::mimeTypeForAssociation(const QString& extension) const
{
    const QMimeType type = mimeTypeFor(nameWithExtension(extension));
    if (type.isValid() && !type.isDefault()) return type.name();
    const QString suffix = extension.startsWith(u'.') ? extension.mid(1) : extension;
    // An unknown ".Foo" gives "application/x-wintarn-foo", and one with no letters or digits
    // "application/x-wintarn-file".
    return u"application/x-wintarn-"_s + (slug(suffix).isEmpty() ? u"file"_s : slug(suffix));
}

void FileTypes::notifyDesktop()
{
    const QString folder = applicationsFolder();
    // Runs only when the user's applications folder exists.
    if (QFileInfo(folder).isDir()) runQuietly(u"update-desktop-database"_s, {u"-q"_s, folder});
}

bool FileTypes::registerAssociation(const DesktopAssociation& association) const
{
    const QString extension = association.extension.startsWith(u'.') ? association.extension
                                                                     : u'.' + association.extension;
    const QString mimeType = mimeTypeForAssociation(extension);
    const QMimeType knownType = m_database.mimeTypeForName(mimeType);
    bool ok = true;
    // The package is written for an unknown or default type, and rewritten when our own package
    // exists, since then the type may be known only through it.
    if (!knownType.isValid() || knownType.isDefault() || QFile::exists(mimePackagePath(mimeType))) {
        ok = writeMimePackage(mimeType, extension.toLower(), association.typeName) && ok;
        updateMimeCache();
    }

    const QString id = desktopIdFor(association.keyName);
    DesktopEntry entry;
    entry.setValue(kDesktopEntry, u"Type"_s, u"Application"_s);
    entry.setValue(kDesktopEntry, u"Name"_s, DesktopEntry::escapeString(association.keyName));
    if (!association.typeName.isEmpty())
        entry.setValue(kDesktopEntry, u"Comment"_s,
                       DesktopEntry::escapeString(association.typeName));
    // The main entry runs the program with the file and no parameters.
    entry.setValue(kDesktopEntry, u"Exec"_s, execLine(association.program, {}, {}));
    entry.setValue(kDesktopEntry, u"Icon"_s,
                   DesktopEntry::escapeString(desktopIconFor(association.iconPath, knownType)));
    entry.setValue(kDesktopEntry, u"Terminal"_s, u"false"_s);
    // Shown for the type's files (Open With, actions), not as a second menu entry.
    entry.setValue(kDesktopEntry, u"NoDisplay"_s, u"true"_s);
    entry.setList(kDesktopEntry, u"MimeType"_s, {mimeType});
    const QStringList actionIds = actionIdsFor(association);
    for (qsizetype i = 0; i < actionIds.size(); ++i) {
        const DesktopAction& action = association.actions[i];
        const QString group = u"Desktop Action "_s + actionIds[i];
        entry.setValue(group, u"Name"_s, DesktopEntry::escapeString(action.menuText));
        entry.setValue(group, u"Exec"_s, actionExec(association.program, action, u"%f"_s));
    }
    // Actions is written only when there are commands.
    if (!actionIds.isEmpty()) entry.setList(kDesktopEntry, u"Actions"_s, actionIds);
    // The desktop id is the file's name in the user's applications folder.
    ok = entry.save(applicationsFolder() + u'/' + id) && ok;
    ok = FileManagerActions::write(association, mimeType,
                                   desktopIconFor(association.iconPath, knownType)) &&
         ok;

    DesktopEntry mimeApps = DesktopEntry::fromFile(mimeAppsPath());
    // The default becomes this id alone, replacing any ids listed for the type.
    mimeApps.setList(kDefaultApplications, mimeType, {id});
    QStringList added = mimeApps.list(kAddedAssociations, mimeType);
    added.removeAll(id);
    // The id moves to the front of the added list, so a duplicate is never kept.
    added.prepend(id);
    mimeApps.setList(kAddedAssociations, mimeType, added);
    // Taken out of the removed list, where it would otherwise cancel the addition.
    removeFromList(mimeApps, kRemovedAssociations, mimeType, id);
    ok = mimeApps.save(mimeAppsPath()) && ok;

    if (association.showInNew) {
        const QString path = templatePath(association);
        // An existing template is never overwritten.
        if (!path.isEmpty() && !QFileInfo::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            const QByteArray contents = templateContents(mimeType);
            // A failed open or a short write makes the result false.
            ok = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && ok;
        }
    }
    return ok;
}

bool FileTypes::unregisterAssociation(const DesktopAssociation& association, bool removeAll) const
{
    const QString extension = association.extension.startsWith(u'.') ? association.extension
                                                                     : u'.' + association.extension;
    const QString mimeType = mimeTypeForAssociation(extension);
    const QString id = desktopIdFor(association.keyName);
    bool ok = true;

    // Without a mimeapps.list nothing is written, so unregistering does not create one.
    if (QFileInfo::exists(mimeAppsPath())) {
        DesktopEntry mimeApps = DesktopEntry::fromFile(mimeAppsPath());
        removeFromList(mimeApps, kDefaultApplications, mimeType, id);
        if (removeAll) removeFromList(mimeApps, kAddedAssociations, mimeType, id);
        ok = mimeApps.save(mimeAppsPath());
    }
    // Without removeAll only the default entry is dropped; the desktop file, menus, package and
    // template stay.
    if (!removeAll) return ok;

    const QString desktopFile = applicationsFolder() + u'/' + id;
    if (QFileInfo::exists(desktopFile)) ok = QFile::remove(desktopFile) && ok;
    ok = FileManagerActions::remove(association) && ok;
    // The package and the cache refresh apply only to our own package file.
    if (QFile::exists(mimePackagePath(mimeType))) {
        ok = QFile::remove(mimePackagePath(mimeType)) && ok;
        updateMimeCache();
    }
    // Only the empty file we put there; a template the user has filled in stays.
    const QString path = templatePath(association);
    QFile templateFile(path);
    // The size check keeps a large file from being read just to compare it.
    if (!path.isEmpty() && QFileInfo(path).isFile() && templateFile.open(QIODevice::ReadOnly) &&
        templateFile.size() <= 64 && templateFile.readAll() == templateContents(mimeType)) {
        templateFile.close();
        ok = QFile::remove(path) && ok;
    }
    return ok;
}

} // namespace platform
