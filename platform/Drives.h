#pragma once
// Drives as this platform has them: a path's file system (its mount), whether the disk under it
// is removable, and its free and total space. "A drive root" is "/" or a mount point.
//
// Mounts come from the mount table of this process (/proc/self/mountinfo), the removable flag
// from sysfs (<sysfs>/block/<disk>/removable). Both are read afresh on every call, as drives come
// and go. A path that does not exist yet is judged by its nearest existing parent, with symbolic
// links resolved, since that is where it would be created.

#include <QList>
#include <QString>
#include <optional>

namespace platform {

struct MountEntry
{
    int id = 0;
    int parentId = 0;
    unsigned major = 0;
    unsigned minor = 0;
    QString mountPoint;
    QString fileSystemType;
    QString source;
};

struct DiskSpace
{
    qint64 freeBytes = -1; // what this user may still write; -1 when unknown
    qint64 totalBytes = -1;
};

class Drives
{
public:
    // The tables named by WINTARN_MOUNTINFO and WINTARN_SYSFS when set (tests point them at
    // fixtures), else /proc/self/mountinfo and /sys.
    Drives();
    Drives(const QString& mountInfoPath, const QString& sysfsRoot);

    // The mount a path lies on, following the mount tree as the kernel does when it walks the
    // path (stacked and over-mounted mounts are resolved); none when the table cannot be read.
    std::optional<MountEntry> mountOf(const QString& path) const;
    // The mount point a path lies on; "/" when the table cannot be read.
    QString mountRoot(const QString& path) const;
    // True when the disk under the path's file system says it is removable. Partitions count as
    // their disk, device-mapper devices as the disks they are built on, loop devices as the disk
    // holding their backing file. False for anything without a block device (tmpfs, network).
    bool isRemovable(const QString& path) const;

    // Free and total bytes of the file system holding the path.
    static DiskSpace diskSpace(const QString& path);

    // The path made absolute and clean, cut back to its nearest existing folder and resolved
    // through symbolic links; empty for an empty path.
    static QString existingCanonicalPath(const QString& path);

    // Parses mount table text in the /proc/<pid>/mountinfo format; lines that do not parse are
    // skipped.
    static QList<MountEntry> parseMountInfo(const QByteArray& text);

private:
    bool isRemovable(const QString& path, int depth) const;
    bool isRemovableDevice(const QString& deviceDirectory, int depth) const;
    QString deviceDirectory(const MountEntry& mount) const;

    QString m_mountInfoPath;
    QString m_sysfsRoot;
};

} // namespace platform
