/*
 * Finds which mount a path lies on, whether the block device under it is removable, and how much
 * space its file system has. Every mountOf call reads and parses the whole mount table file with
 * parseMountInfo, then walks the mount tree from the root mount down through the child mounts
 * whose mount points the resolved path crosses. isRemovable takes the found mount to its sysfs
 * device folder and follows partitions, loop backing files and slave devices down to a disk's
 * removable flag, with a depth counter carried through the recursion. diskSpace skips the table
 * and calls statvfs on the nearest existing folder.
 */
#include "platform/Drives.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <sys/statvfs.h>

namespace platform {

namespace {

// Nested loop and device-mapper devices end somewhere; a table that loops does not.
constexpr int maximumDeviceDepth = 8;

// Mount points and sources escape blank, tab, newline and backslash as "\ooo".
QString unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The bounds check lets a backslash near the end with fewer than three digits after it be
        // copied as it is.
        const auto isOctal = [&](qsizetype at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            // Three octal digits d1 d2 d3 give d1*64 + d2*8 + d3; "\040" gives 4*8 = 32, the
            // blank.
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                        (field[i + 3] - '0'));
            // Together with the loop's ++i this moves past the backslash and all three digits.
            i += 3;
        } else {
            out += field[i];
        }
    }
    // decodeName turns the rebuilt bytes into a QString with the local file-name encoding, so
    // escaped bytes of one multi-byte character join up again.
    return QFile::decodeName(out);
}

bool isOnMountPoint(const QString& path, const QString& mountPoint)
{
    // The '/' check keeps "/media/usb" from claiming "/media/usb2"; at() is in range because a
    // prefix that is not the whole path is shorter than it.
    return mountPoint == u"/" || path == mountPoint ||
           (path.startsWith(mountPoint) && path.at(mountPoint.size()) == u'/');
}

// The mount the whole tree hangs from: a "/" mount whose parent is not in the table.
const MountEntry* rootMount(const QList<MountEntry>& mounts)
{
    // Kept as a fallback for a table where every "/" entry has a listed parent.
    const MountEntry* firstRoot = nullptr;
    for (const MountEntry& mount : mounts) {
        if (mount.mountPoint != u"/") continue;
        if (!firstRoot) firstRoot = &mount;
        const bool parentListed = std::any_of(mounts.begin(), mounts.end(), [&](const auto& m) {
            // An entry listing itself as its parent does not count as having a parent.
            return m.id == mount.parentId && &m != &mount;
        });
        if (!parentListed) return &mount;
    }
    return firstRoot;
}

// Of the mounts hanging directly from `parent` that the path crosses, the one crossed first
// (the shortest mount point); of several on the same point, the one mounted last.
const MountEntry* nextMountOnPath(const QList<MountEntry>& mounts, const MountEntry& parent,
                                  const QString& path)
{
    const MountEntry* next = nullptr;
    for (const MountEntry& mount : mounts) {
        if (mount.parentId != parent.id || &mount == &parent) continue;
        if (!isOnMountPoint(path, mount.mountPoint)) continue;
        // Two mounts the path crosses with equal-length points share the same point, and "<=" lets
        // the later table line replace the earlier one.
        if (!next || mount.mountPoint.size() <= next->mountPoint.size()) next = &mount;
    }
    return next;
}

QByteArray readTrimmed(const QString& fileName)
{
    QFile file(fileName);
    // A missing or unreadable sysfs file reads as empty, which the callers treat as the flag or
    // link being absent.
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll().trimmed();
}

QString canonicalIfExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : QString();
}

qint64 bytesOf(unsigned long long blocks, unsigned long long blockSize)
{
    const auto limit = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    // Clamps instead of overflowing: with 4096-byte blocks any count above the qint64 maximum
    // divided by 4096 reports the maximum.
    if (blockSize != 0 && blocks > limit / blockSize) return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(blocks * blockSize);
}

} // namespace

Drives::Drives()
    : Drives(qEnvironmentVariable("WINTARN_MOUNTINFO", QStringLiteral("/proc/self/mountinfo")),
             qEnvironmentVariable("WINTARN_SYSFS", QStringLiteral("/sys")))
{
}

Drives::Drives(const QString& mountInfoPath, const QString& sysfsRoot)
    : m_mountInfoPath(mountInfoPath), m_sysfsRoot(RemoveTrailingSeparator(sysfsRoot))
{
}

QList<MountEntry> Drives::parseMountInfo(const QByteArray& text)
{
    QList<MountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The search starts at field 6 because fields 0 to 5 are fixed (id, parent, major:minor,
        // root, mount point, options); optional fields follow until the lone "-".
        const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
        // Type and source sit right after the dash, so both must exist or the line is skipped.
        if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size()) continue;
        const QList<QByteArray> device = fields[2].split(':');
        bool ok[4] = {};
        MountEntry mount;
        mount.id = fields[0].toInt(&ok[0]);
        mount.parentId = fields[1].toInt(&ok[1]);
        mount.major = device.value(0).toUInt(&ok[2]);
        mount.minor = device.value(1).toUInt(&ok[3]);
        // A line whose id, parent id or device numbers are not numbers is dropped as a whole.
        if (!(ok[0] && ok[1] && ok[2] && ok[3])) continue;
        mount.mountPoint = unescapeMountField(fields[4]);
        mount.fileSystemType = unescapeMountField(fields[dash + 1]);
        mount.source = unescapeMountField(fields[dash + 2]);
        mounts.append(mount);
    }
    return mounts;
}

QString Drives::existingCanonicalPath(const QString& path)
{
    if (path.isEmpty()) return QString();
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A missing path climbs to its parents: "/home/u/new/a.txt" becomes "/home/u/new", then
    // "/home/u" if that exists; "/" ends the climb.
    while (!QFileInfo::exists(existing) && existing != u"/")
        existing = QFileInfo(existing).path();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // When resolving links fails the cleaned absolute path is returned as it is.
    return canonical.isEmpty() ? existing : canonical;
}

std::optional<MountEntry> Drives::mountOf(const QString& path) const
{
    QFile table(m_mountInfoPath);
    if (path.isEmpty() || !table.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<MountEntry> mounts = parseMountInfo(table.readAll());
    const QString resolved = existingCanonicalPath(path);

    const MountEntry* current = rootMount(mounts);
    if (!current) return std::nullopt;
    // Each step goes to a different entry of a finite table, but a table whose parent links
    // form a ring must not keep us here.
    for (qsizetype steps = 0; steps < mounts.size(); ++steps) {
        const MountEntry* next = nextMountOnPath(mounts, *current, resolved);
        if (!next) break;
        current = next;
    }
    // When no child mount is crossed, the current mount is the answer, so any readable table with
    // a root mount gives some mount.
    return *current;
}

QString Drives::mountRoot(const QString& path) const
{
    const std::optional<MountEntry> mount = mountOf(path);
    return mount ? mount->mountPoint : QStringLiteral("/");
}

bool Drives::isRemovable(const QString& path) const
{
    return isRemovable(path, 0);
}

bool Drives::isRemovable(const QString& path, int depth) const
{
    const std::optional<MountEntry> mount = mountOf(path);
    if (!mount) return false;
    const QString device = deviceDirectory(*mount);
    return !device.isEmpty() && isRemovableDevice(device, depth);
}

// The device's folder in sysfs, found by its numbers, else by the name of the mounted source.
QString Drives::deviceDirectory(const MountEntry& mount) const
{
    const QString byNumber = canonicalIfExists(
        m_sysfsRoot + QStringLiteral("/dev/block/%1:%2").arg(mount.major).arg(mount.minor));
    // A source outside /dev, such as a tmpfs or network source, gets no name search and stays
    // without a device.
    if (!byNumber.isEmpty() || !mount.source.startsWith(u"/dev/")) return byNumber;
    // "/dev/mapper/name" and "/dev/disk/by-*/" are links to the kernel's own device name.
    const QString source = canonicalIfExists(mount.source);
    // The resolved link target names the kernel device; when resolving fails the source's own last
    // part is used.
    const QString name = FileNamePart(source.isEmpty() ? mount.source : source);
    return canonicalIfExists(m_sysfsRoot + QStringLiteral("/class/block/") + name);
}

bool Drives::isRemovableDevice(const QString& deviceDirectory, int depth) const
{
    // Deeper chains are judged not removable, which also ends a loop through backing files or
    // slaves.
    if (depth > maximumDeviceDepth) return false;
    // A partition's folder sits inside its disk's folder, so the parent folder is the disk whose
    // flag counts.
    const QString disk = QFileInfo::exists(deviceDirectory + QStringLiteral("/partition"))
                             ? QFileInfo(deviceDirectory).path()
                             : deviceDirectory;

    const QByteArray backingFile = readTrimmed(disk + QStringLiteral("/loop/backing_file"));
    // A loop device is judged by the file system of its backing file, found again through mountOf.
    if (!backingFile.isEmpty()) return isRemovable(QFile::decodeName(backingFile), depth + 1);

    const QFileInfoList slaves =
        QDir(disk + QStringLiteral("/slaves")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (!slaves.isEmpty()) {
        // A device built on several slaves is removable when any one of them is.
        return std::any_of(slaves.begin(), slaves.end(), [&](const QFileInfo& slave) {
            return isRemovableDevice(slave.canonicalFilePath(), depth + 1);
        });
    }
    // The flag file holds "1" for removable; anything else, or no file, means not removable.
    return readTrimmed(disk + QStringLiteral("/removable")) == "1";
}

DiskSpace Drives::diskSpace(const QString& path)
{
    const QString existing = existingCanonicalPath(path);
    struct statvfs info = {};
    // A failed statvfs leaves both sizes at -1.
    if (existing.isEmpty() || ::statvfs(QFile::encodeName(existing).constData(), &info) != 0)
        return DiskSpace();
    // f_bavail counts the blocks an unprivileged user may still use and f_frsize is the unit both
    // counts are measured in.
    return {bytesOf(info.f_bavail, info.f_frsize), bytesOf(info.f_blocks, info.f_frsize)};
}

} // namespace platform
