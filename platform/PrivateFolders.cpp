/*
 * Manages the run's private temporary folder on disk: it names the setup and Scan work folders
 * inside it, creates and empties them, and removes all three at the end. Emptying deletes only
 * non-directory entries directly inside a folder. It spares files that a visible process holds
 * open, found by reading the descriptor links under /proc. removeFolder empties a folder with
 * ClearFolderFiles before calling rmdir, so a folder that still holds anything stays.
 */
#include "platform/PrivateFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <climits>
#include <unistd.h>

namespace platform {

namespace {

// A path counts as a folder only when it is a directory with a path longer than the root's.
bool isFolder(const QString& path)
{
    // The length check means "/" and any other path of two characters or fewer is never created,
    // emptied or removed as a folder.
    return path.size() > 2 && QFileInfo(path).isDir();
}

QString readLink(const QString& link)
{
    char target[PATH_MAX];
    const QByteArray name = QFile::encodeName(link);
    // readlink adds no terminating NUL, so the returned length bounds the text; an error or an
    // empty link gives an empty path.
    const ssize_t length = ::readlink(name.constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

// Files directly inside `folder` that some process we may look at has open, from the
// descriptor links under /proc. Processes of other users are not visible and not counted.
QSet<QString> filesHeldOpen(const QString& folder)
{
    QSet<QString> held;
    const QString prefix = folder + u'/';
    const QStringList processes =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        // Entries that do not start with a digit are not process folders and are skipped.
        if (process.isEmpty() || !process.front().isDigit()) continue;
        QDirIterator descriptors(QStringLiteral("/proc/") + process + QStringLiteral("/fd"),
                                 QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        while (descriptors.hasNext()) {
            const QString target = readLink(descriptors.next());
            // Only direct children count: "/tmp/x/a" is kept for folder /tmp/x, but "/tmp/x/sub/a"
            // is not.
            if (target.startsWith(prefix) && !target.mid(prefix.size()).contains(u'/'))
                held.insert(target);
        }
    }
    return held;
}

void removeFolder(const QString& folder)
{
    if (!isFolder(folder)) return;
    ClearFolderFiles(folder);
    QDir().rmdir(folder);
}

} // namespace

QString SetupFolder(const QString& tempDir)
{
    return tempDir + QStringLiteral("/setup");
}

QString ScanFolder(const QString& tempDir)
{
    return tempDir + QStringLiteral("/Scan");
}

void ClearFolderFiles(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) return;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::AllEntries | QDir::System |
                                                           QDir::Hidden | QDir::NoDotAndDotDot);
    QList<QFileInfo> plain;
    for (const QFileInfo& file : files)
        if (file.isSymLink() || !file.isDir()) plain << file;
    if (plain.isEmpty()) return;
    // The folder is canonicalised because the /proc links name resolved paths. The scan runs only
    // when there is something to delete.
    const QSet<QString> held = filesHeldOpen(QFileInfo(folder).canonicalFilePath());
    for (const QFileInfo& file : plain) {
        // Only the parent folder is resolved, not the entry, so a symbolic link is matched by its
        // own name rather than its target.
        const QString canonical =
            QFileInfo(file.absolutePath()).canonicalFilePath() + u'/' + file.fileName();
        if (held.contains(canonical)) continue;
        ::unlink(QFile::encodeName(file.absoluteFilePath()).constData());
    }
}

bool PrepareWorkFolder(const QString& tempDir, const QString& workFolder)
{
    if (tempDir.isEmpty()) return false; // no private folder: never fall back to the root
    if (!isFolder(tempDir))
        QDir().mkdir(tempDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!isFolder(workFolder)) QDir().mkdir(workFolder);
    if (!isFolder(workFolder)) return false;
    ClearFolderFiles(workFolder);
    return true;
}

void RemovePrivateFolders(const QString& tempDir)
{
    if (tempDir.isEmpty()) return;
    removeFolder(ScanFolder(tempDir));
    removeFolder(SetupFolder(tempDir));
    // The private folder is removed last, since rmdir fails while the work folders are still
    // inside it.
    removeFolder(tempDir);
}

} // namespace platform
