#pragma once
// Where templates live: the registry below "<base>\Templates" and one list file per template.
//
//   <base>\Templates                 value <name> = the folder that holds the template
//   <base>\Templates\<folder>\<name> "Archive Name", "Prompt", "Method", "Compression",
//                                    "Use Paths", "Move", "Recurse"
//   <list folder>/<name>.wtt         the files and masks to add, one per line, in order
//
// Folder and template names are matched without regard to case, as the registry matches them;
// the list file is found without case too. A list file is replaced atomically (written beside
// and renamed), so it is either the old list or the new one. Lines written by hand or by older
// versions may separate folders with '\': they are read as '/'.

#include "platform/Registry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace templates {

// How the list is added: 0 add (and replace), 1 update, 2 freshen.
enum TemplateMethod { tmAdd = 0, tmUpdate = 1, tmFreshen = 2 };
// 0 best, 1 normal, 2 least, 3 none.
enum TemplateCompression { tcBest = 0, tcNormal = 1, tcLeast = 2, tcNone = 3 };

struct TemplateSettings
{
    QString ArchiveName; // as stored: empty when never written
    bool Prompt = false;
    int Method = tmAdd;
    int Compression = tcNormal;
    bool UsePaths = false;
    bool Move = false;
    bool Recurse = false;

    friend bool operator==(const TemplateSettings&, const TemplateSettings&) = default;
};

// A folder with the names of its templates, both as stored.
using TemplateFolder = std::pair<QString, QStringList>;

class TemplateStore
{
public:
    // base: the program's settings key ("SOFTWARE\wintarn"); listFolder: where the ".wtt"
    // files are (empty: DefaultListFolder()).
    explicit TemplateStore(const QString& base, const QString& listFolder = QString(),
                           const platform::Registry& registry = platform::Registry());

    // $XDG_DATA_HOME/wintarn/templates (~/.local/share when XDG_DATA_HOME is not set).
    static QString DefaultListFolder();
    // The folder offered to a new template when there is none yet.
    static QString DefaultFolder() { return QStringLiteral("Favorites"); }
    // A name a template can be saved under: not empty and no folder separator in it.
    static bool ValidName(const QString& name);

    const QString& base() const { return m_base; }
    QString TemplatesKey() const;
    QString TemplateKey(const QString& folder, const QString& name) const;
    const QString& listFolder() const { return m_listFolder; }

    // Folder keys, in registry order.
    QStringList Folders() const;
    // What a new template may be put in: the folders, or "Favorites" when there are none.
    QStringList FolderChoices() const;
    // Every folder with its templates, in registry order (folders without templates included).
    QList<TemplateFolder> Contents() const;
    // "<folder>\<name>" of every leaf key below the templates key, depth first.
    QStringList Paths() const;

    // The template's name as stored (the registry's own case), or the name as given.
    QString StoredName(const QString& name) const;
    // The folder recorded for the template; empty when none.
    QString FolderOf(const QString& name) const;
    // The settings of the template key in its recorded folder; defaults when there is none.
    TemplateSettings Read(const QString& name) const;
    // Records the folder and writes the settings (the key is made when missing).
    bool Write(const QString& name, const QString& folder, const TemplateSettings& settings) const;

    // The template's list file (an existing one that matches without case, else the exact name).
    QString ListFile(const QString& name) const;
    // The list's lines; false with the reason in *error when the file cannot be read.
    bool ReadList(const QString& name, QStringList& lines, QString* error = nullptr) const;
    bool WriteList(const QString& name, const QStringList& lines, QString* error = nullptr) const;

    // Removes the template key, its list file, and its folder when that is left empty. The value
    // naming its folder stays; a template without a recorded folder is left alone.
    void Delete(const QString& name) const;

private:
    void collectLeaves(const QString& key, const QString& relative, QStringList& paths) const;

    QString m_base;
    QString m_listFolder;
    platform::Registry m_registry;
};

} // namespace templates
