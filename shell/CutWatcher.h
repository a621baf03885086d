#pragma once
// Entries cut to the clipboard stay in the archive until a paste has taken their files: the
// program that pastes a cut moves the extracted files out of the private folder, and only then
// are the entries whose files went deleted from the archive they came from. A cut that is never
// pasted leaves the archive as it was.

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class ExplorerServices;

namespace shell {

class CutWatcher : public QObject
{
public:
    // deleteEntries deletes stored names from the open archive (with the Delete command's
    // feedback, without its question).
    CutWatcher(ExplorerServices& services, std::function<void(const QStringList&)> deleteEntries,
               QObject* parent = nullptr);

    // Watches the extracted files of a cut from `archive`: each file path with the stored names
    // of the entries it was extracted from. Replaces the cut watched before.
    void watch(const QString& archive, const QHash<QString, QStringList>& entriesByFile);
    void stop();
    bool watching() const { return !m_entriesByFile.isEmpty(); }

private:
    void check();

    ExplorerServices& m_services;
    std::function<void(const QStringList&)> m_deleteEntries;
    QString m_archive;
    QString m_folder;
    QHash<QString, QStringList> m_entriesByFile;
    QFileSystemWatcher m_watcher;
    QTimer m_retry; // the window was busy when the files went
};

} // namespace shell
