/*
 * Copies and moves whole archive files with POSIX calls. CopyArchiveFile reads the source into a
 * uniquely named side file beside the target, syncs and closes it, and renames it over the target.
 * It then syncs the folder, and it removes the side file if any step fails. MoveArchiveFile tries
 * a plain rename first and falls back to that copy only when the target is on another file system.
 * Descriptor closes each opened descriptor on every return path.
 */
#include "operations/ArchiveFileCopy.h"

#include "platform/Paths.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace operations {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now; false when the close reports an error (a deferred write failed).
    bool close()
    {
        // The descriptor is cleared before closing, so the destructor never closes it a second
        // time.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool statOf(const QString& name, struct stat& info)
{
    // stat follows symbolic links, so a link and the file it points to give the same device and
    // inode.
    return !name.isEmpty() && ::stat(QFile::encodeName(name).constData(), &info) == 0;
}

// A new file beside Target under a name nobody uses, with the permissions Target has (or a new
// file's when there is none).
int createSideFile(const QString& Target, QByteArray& sideName)
{
    const QByteArray target = QFile::encodeName(Target);
    struct stat existing
    {
    };
    // Whether a target already exists decides whose permissions the side file takes.
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Each try names Target plus .tarn- and a random hex number. O_EXCL makes the open fail on
        // a name already taken, so an existing file is never reused. Up to 100 taken names are
        // tried before giving up.
        sideName =
            target + ".tarn-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = ::open(sideName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // The target's permission bits are copied; without a target the 0666 mode, reduced by
            // the umask, stays.
            if (replacing) ::fchmod(fd, existing.st_mode & 07777);
            return fd;
        }
        // Any error other than a taken name ends the search at once.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool copyContents(int from, int to)
{
    // A 64 KiB buffer on the stack.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked, so the rest of the block is written until all of
        // it has gone; EINTR retries both the read and the write.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, buffer + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            written += put;
        }
    }
}

void syncFolderOf(const QString& file)
{
    const Descriptor folder(
        ::open(QFile::encodeName(platform::FolderPart(file)).constData(), O_RDONLY | O_DIRECTORY));
    // Syncing the folder makes the rename's new directory entry durable; a folder that will not
    // open is left unsynced.
    if (folder.valid()) ::fsync(folder.get());
}

} // namespace

bool SameFile(const QString& First, const QString& Second)
{
    struct stat first
    {
    }, second{};
    // False when either name cannot be stat'ed, so a missing target is never the same file.
    return statOf(First, first) && statOf(Second, second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

QString CopyArchiveFile(const QString& Source, const QString& Target)
{
    Descriptor source(::open(QFile::encodeName(Source).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) return u"Could not open "_s + Source;
    QByteArray sideName;
    Descriptor side(createSideFile(Target, sideName));
    if (!side.valid()) return u"Could not create "_s + Target;
    // The order matters: fsync puts the data on disk before the rename makes it visible under
    // Target. The close is checked because a deferred write error may surface only there.
    // Short-circuiting stops at the first failed step.
    const bool copied = copyContents(source.get(), side.get()) && ::fsync(side.get()) == 0 &&
                        side.close() &&
                        ::rename(sideName.constData(), QFile::encodeName(Target).constData()) == 0;
    if (!copied) {
        ::unlink(sideName.constData());
        return u"Could not copy "_s + Source + u" to "_s + Target;
    }
    syncFolderOf(Target);
    return QString();
}

QString MoveArchiveFile(const QString& Source, const QString& Target)
{
    if (::rename(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()) ==
        0) {
        syncFolderOf(Target);
        return QString();
    }
    // EXDEV means another file system, the only case that falls back to copying; any other rename
    // error is returned with the copy wording.
    if (errno != EXDEV) return u"Could not copy "_s + Source + u" to "_s + Target;
    const QString failure = CopyArchiveFile(Source, Target);
    // The source is removed only after the copy has been renamed into place and its folder synced.
    if (failure.isEmpty()) QFile::remove(Source);
    return failure;
}

} // namespace operations
