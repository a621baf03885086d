/*
 * Implements the template store over the machine-wide registry and a folder of ".wtt" list files.
 * One value per template under the templates key names its folder, and the settings sit in a key
 * per template below that folder's key; Read, Write and Delete all find the template's key through
 * the folder value that FolderOf reads. Paths walks the key tree depth first for the manager's
 * tree. List files are found by name without case, and ReadList and WriteList refuse names
 * ValidName rejects before touching any file.
 */
#include "templates/TemplateStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using platform::RegistryRoot;

namespace templates {

namespace {

constexpr auto LocalMachine = RegistryRoot::LocalMachine;
const QString ListExtension = u".wtt"_s;

const QString ArchiveNameValue = u"Archive Name"_s;
const QString PromptValue = u"Prompt"_s;
const QString MethodValue = u"Method"_s;
const QString CompressionValue = u"Compression"_s;
const QString UsePathsValue = u"Use Paths"_s;
const QString MoveValue = u"Move"_s;
const QString RecurseValue = u"Recurse"_s;

} // namespace

TemplateStore::TemplateStore(const QString& base, const QString& listFolder,
                             const platform::Registry& registry)
    : m_base(base), m_listFolder(listFolder.isEmpty() ? DefaultListFolder() : listFolder),
      m_registry(registry)
{
}

QString TemplateStore::DefaultListFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/wintarn/templates"_s;
}

bool TemplateStore::ValidName(const QString& name)
{
    // Blank names such as "  " and names with either separator, such as "a/b" or "a\b", are
    // rejected.
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

QString TemplateStore::TemplatesKey() const
{
    return m_base + u"\\Templates"_s;
}

QString TemplateStore::TemplateKey(const QString& folder, const QString& name) const
{
    // Example: base "SOFTWARE\wintarn", folder "Favorites" and name "Docs" give
    // "SOFTWARE\wintarn\Templates\Favorites\Docs".
    return TemplatesKey() + u'\\' + folder + u'\\' + name;
}

QStringList TemplateStore::Folders() const
{
    return m_registry.subKeys(LocalMachine, TemplatesKey());
}

QStringList TemplateStore::FolderChoices() const
{
    const QStringList folders = Folders();
    return folders.isEmpty() ? QStringList{DefaultFolder()} : folders;
}

QList<TemplateFolder> TemplateStore::Contents() const
{
    QList<TemplateFolder> contents;
    // One subkey lookup is made per folder; a folder with no templates gets an empty list.
    for (const QString& folder : Folders())
        contents.append(
            {folder, m_registry.subKeys(LocalMachine, TemplatesKey() + u'\\' + folder)});
    return contents;
}

void TemplateStore::collectLeaves(const QString& key, const QString& relative,
                                  QStringList& paths) const
{
    const QStringList children = m_registry.subKeys(LocalMachine, key);
    // A key with no subkeys is a leaf; the templates key itself has an empty relative path and is
    // never added, so an empty store gives no paths.
    if (children.isEmpty()) {
        if (!relative.isEmpty()) paths << relative;
        return;
    }
    for (const QString& child : children)
        collectLeaves(key + u'\\' + child, relative.isEmpty() ? child : relative + u'\\' + child,
                      paths);
}

QStringList TemplateStore::Paths() const
{
    QStringList paths;
    collectLeaves(TemplatesKey(), QString(), paths);
    return paths;
}

QString TemplateStore::StoredName(const QString& name) const
{
    // Scans the value names in order; the first case-insensitive match wins, and with none the
    // name comes back as given.
    for (const QString& stored : m_registry.valueNames(LocalMachine, TemplatesKey()))
        if (stored.compare(name, Qt::CaseInsensitive) == 0) return stored;
    return name;
}

QString TemplateStore::FolderOf(const QString& name) const
{
    // An empty name is refused before the registry is asked, so it always has no folder.
    if (name.isEmpty() || !m_registry.valueExists(LocalMachine, TemplatesKey(), name))
        return QString();
    return m_registry.readString(LocalMachine, TemplatesKey(), name);
}

TemplateSettings TemplateStore::Read(const QString& name) const
{
    TemplateSettings settings;
    const QString folder = FolderOf(name);
    const QString key = TemplateKey(folder, name);
    // Reading would make the key, and a key made here would show up as a template.
    if (folder.isEmpty() || !m_registry.keyExists(LocalMachine, key)) return settings;
    settings.ArchiveName = m_registry.readString(LocalMachine, key, ArchiveNameValue);
    settings.Prompt = m_registry.readBool(LocalMachine, key, PromptValue, false);
    // Missing values fall back to the same defaults a new TemplateSettings has.
    settings.Method = m_registry.readInteger(LocalMachine, key, MethodValue, tmAdd);
    settings.Compression = m_registry.readInteger(LocalMachine, key, CompressionValue, tcNormal);
    settings.UsePaths = m_registry.readBool(LocalMachine, key, UsePathsValue, false);
    settings.Move = m_registry.readBool(LocalMachine, key, MoveValue, false);
    settings.Recurse = m_registry.readBool(LocalMachine, key, RecurseValue, false);
    return settings;
}

bool TemplateStore::Write(const QString& name, const QString& folder,
                          const TemplateSettings& settings) const
{
    // The writes are grouped in a batch, and the result is whether that batch commits.
    platform::RegistryBatch batch(m_registry);
    const QString key = TemplateKey(folder, name);
    // The folder value is recorded under the templates key so FolderOf can find the settings key
    // later.
    m_registry.writeString(LocalMachine, TemplatesKey(), name, folder);
    m_registry.createKey(LocalMachine, key);
    m_registry.writeString(LocalMachine, key, ArchiveNameValue, settings.ArchiveName);
    m_registry.writeBool(LocalMachine, key, PromptValue, settings.Prompt);
    m_registry.writeInteger(LocalMachine, key, MethodValue, settings.Method);
    m_registry.writeInteger(LocalMachine, key, CompressionValue, settings.Compression);
    m_registry.writeBool(LocalMachine, key, UsePathsValue, settings.UsePaths);
    m_registry.writeBool(LocalMachine, key, MoveValue, settings.Move);
    m_registry.writeBool(LocalMachine, key, RecurseValue, settings.Recurse);
    return batch.commit();
}

QString TemplateStore::ListFile(const QString& name) const
{
    // The exact path is tried first; otherwise a scan of the folder finds, say, "docs.wtt" for
    // "Docs". With no match the exact path is returned, so WriteList makes a new file in the given
    // case.
    const QString exact = m_listFolder + u'/' + name + ListExtension;
    if (QFile::exists(exact)) return exact;
    const QStringList files = QDir(m_listFolder).entryList({u"*"_s + ListExtension}, QDir::Files);
    for (const QString& file : files)
        if (file.compare(name + ListExtension, Qt::CaseInsensitive) == 0)
            return m_listFolder + u'/' + file;
    return exact;
}

bool TemplateStore::ReadList(const QString& name, QStringList& lines, QString* error) const
{
    lines.clear();
    const QString path = ListFile(name);
    if (!ValidName(name)) {
        if (error) *error = name + u": not a name a template can have"_s;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error) *error = path + u": "_s + file.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        if (line.trimmed().isEmpty()) continue;
        lines << line.replace(u'\\', u'/');
    }
    return true;
}

bool TemplateStore::WriteList(const QString& name, const QStringList& lines, QString* error) const
{
    const QString path = ListFile(name);
    QSaveFile file(path);
    // Steps run in order and stop at the first failure: name check, folder creation, open, write,
    // commit. Every line ends in '\n', so an empty list writes a lone "\n", which reads back as no
    // lines.
    const bool written = ValidName(name) && QDir().mkpath(m_listFolder) &&
                         file.open(QIODevice::WriteOnly | QIODevice::Text) &&
                         file.write((lines.join(u'\n') + u'\n').toUtf8()) >= 0 && file.commit();
    if (!written && error) *error = path + u": "_s + file.errorString();
    return written;
}

void TemplateStore::Delete(const QString& name) const
{
    const QString folder = FolderOf(name);
    if (folder.isEmpty()) return;
    const QString templates = TemplatesKey();
    // A key named after the template directly under the templates key is removed when present,
    // besides the key in its folder.
    if (m_registry.keyExists(LocalMachine, templates + u'\\' + name))
        m_registry.deleteKey(LocalMachine, templates + u'\\' + name, false);
    m_registry.deleteKey(LocalMachine, TemplateKey(folder, name), false);
    const QString list = ListFile(name);
    if (ValidName(name) && QFile::exists(list)) QFile::remove(list);
    const QString folderKey = templates + u'\\' + folder;
    // The folder key goes once no template key is left in it.
    if (m_registry.subKeys(LocalMachine, folderKey).isEmpty())
        m_registry.deleteKey(LocalMachine, folderKey, false);
}

} // namespace templates
