/*
 * Moves a file into a freedesktop.org trash on the file's own device, so the final step is a
 * rename and never a copy. It finds the device, picks the trash, makes its folders private, writes
 * an info file under a free name, then renames the file into files/ under that same name. A failed
 * rename removes the info file again.
 */
#include "platform/Trash.h"

#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

bool deviceOf(const QString& path, dev_t& device)
{
    struct stat info
    {
    };
    // lstat, so a symbolic link counts on its own device, not its target's.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    device = info.st_dev;
    return true;
}

bool makePrivateFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    // A path that already exists is accepted only as a real directory (lstat refuses a link to
    // one), and its mode is left as it is.
    if (::mkdir(name.constData(), 0700) == 0) return true;
    struct stat info
    {
    };
    return errno == EEXIST && ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The trash's folder with files/ and info/ made (0700); false when it cannot be used.
bool prepare(const QString& trash)
{
    if (!QDir().mkpath(QFileInfo(trash).path())) return false;
    return makePrivateFolder(trash) && makePrivateFolder(trash + u"/files"_s) &&
           makePrivateFolder(trash + u"/info"_s);
}

// The highest folder above `path` on the same file system: its mount point.
QString topFolder(const QString& path, dev_t device)
{
    QString top = QFileInfo(path).absolutePath();
    // Climbs while each parent is on the same device; stops at "/", or at a parent that is on
    // another device or cannot be read.
    while (top != u"/"_s) {
        const QString parent = QFileInfo(top).absolutePath();
        dev_t parentDevice = 0;
        if (!deviceOf(parent, parentDevice) || parentDevice != device) break;
        top = parent;
    }
    return top;
}

QString trashFor(const QString& file, dev_t device)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(data);
    dev_t dataDevice = 0;
    // The home trash is used only when the data folder lies on the file's device.
    if (deviceOf(data, dataDevice) && dataDevice == device) return data + u"/Trash"_s;
    const QString top = RemoveTrailingSeparator(topFolder(file, device));
    const QString uid = QString::number(::getuid());
    // For a file system mounted at "/", the empty prefix gives "/.Trash" rather than "//.Trash".
    const QString shared = (top == u"/"_s ? QString() : top) + u"/.Trash"_s;
    struct stat info
    {
    };
    // The shared ".Trash" counts only as a real directory (not a link) with the sticky bit set,
    // and only if the per-user folder in it can be made; otherwise ".Trash-<uid>" is used at the
    // top folder.
    if (::lstat(QFile::encodeName(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & S_ISVTX) && prepare(shared + u'/' + uid))
        return shared + u'/' + uid;
    return (top == u"/"_s ? QString() : top) + u"/.Trash-"_s + uid;
}

// Creates info/<name>.trashinfo exclusively, trying other names while one is taken.
QString writeInfo(const QString& trash, const QString& file)
{
    const QString original = QFileInfo(file).fileName();
    const QByteArray content =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/") +
        "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(u"yyyy-MM-ddThh:mm:ss"_s).toLatin1() + "\n";
    // Names tried are "a.txt", then "a.txt.2", "a.txt.3" and so on up to 9999; O_EXCL makes
    // creation fail on an existing info file instead of writing over it.
    for (int number = 1; number < 10000; ++number) {
        const QString name = number == 1 ? original : original + u'.' + QString::number(number);
        const QByteArray info = QFile::encodeName(trash + u"/info/"_s + name + u".trashinfo"_s);
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return QString();
        }
        const bool written =
            ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
        ::close(fd);
        if (written) return name;
        ::unlink(info.constData());
        return QString();
    }
    return QString();
}

} // namespace

bool MoveToTrash(const QString& file)
{
    dev_t device = 0;
    if (!deviceOf(file, device)) return false;
    const QString trash = trashFor(file, device);
    if (!prepare(trash)) return false;
    const QString name = writeInfo(trash, file);
    if (name.isEmpty()) return false;
    // The rename can succeed only because trashFor chose a trash on the file's own device.
    if (::rename(QFile::encodeName(file).constData(),
                 QFile::encodeName(trash + u"/files/"_s + name).constData()) == 0)
        return true;
    QFile::remove(trash + u"/info/"_s + name + u".trashinfo"_s);
    return false;
}

} // namespace platform
