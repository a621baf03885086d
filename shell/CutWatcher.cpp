/*
 * Watches the one folder that holds a cut's extracted files. On each change, or on the retry
 * timer, the entries of files that have gone are deleted, but only if their archive is still the
 * open one. A busy window puts the check off by 250 ms. Once every file has gone, watching stops.
 */
#include "shell/CutWatcher.h"

#include "explorer/ExplorerServices.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

constexpr int RetryMs = 250;

} // namespace

CutWatcher::CutWatcher(ExplorerServices& services,
                       std::function<void(const QStringList&)> deleteEntries, QObject* parent)
    : QObject(parent), m_services(services), m_deleteEntries(std::move(deleteEntries))
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CutWatcher::check);
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &CutWatcher::check);
}

void CutWatcher::watch(const QString& archive, const QHash<QString, QStringList>& entriesByFile)
{
    stop();
    if (entriesByFile.isEmpty()) return;
    m_archive = archive;
    m_entriesByFile = entriesByFile;
    // Only the first file's folder is watched; every file of the cut is taken to lie in it.
    m_folder = QFileInfo(entriesByFile.constBegin().key()).absolutePath();
    m_watcher.addPath(m_folder);
}

void CutWatcher::stop()
{
    m_retry.stop();
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    m_entriesByFile.clear();
    m_archive.clear();
}

// A file that went while its folder stayed was taken by a paste. A folder gone as a whole is
// the private folder removed at exit: nothing was pasted.
void CutWatcher::check()
{
    // A vanished folder returns with nothing deleted, and the watch is not stopped.
    if (m_entriesByFile.isEmpty() || !QFileInfo::exists(m_folder)) return;
    if (m_services.Busy()) {
        m_retry.start();
        return;
    }
    QStringList taken;
    for (auto file = m_entriesByFile.begin(); file != m_entriesByFile.end();) {
        if (QFileInfo::exists(file.key())) {
            ++file;
            continue;
        }
        taken << file.value();
        file = m_entriesByFile.erase(file);
    }
    // Compared before stop() clears m_archive, since after it the comparison could never hold.
    const bool sameArchive = m_services.engine().ZipFileName() == m_archive;
    if (m_entriesByFile.isEmpty()) stop();
    // Two entries extracted into one file are both deleted when that file goes.
    if (!taken.isEmpty() && sameArchive && m_deleteEntries) m_deleteEntries(taken);
}

} // namespace shell
