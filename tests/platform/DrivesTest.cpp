/*
 * Tests Drives, which finds the mount a path lives on and decides whether that mount sits on a
 * removable disk. The fixture writes a mount table and a sysfs-like tree of device folders into a
 * temporary directory and passes both paths to the Drives constructor. The tests then compare
 * mount roots and removable flags for paths under that directory. Other tests check the table
 * parser on its own, tables named by environment variables, the fallbacks when a table cannot be
 * read, and the process's real table and disk space.
 */
#include "platform/Drives.h"

#include "QtPrinters.h"
#include "ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace platform;
using testsupport::ScopedEnvironment;

namespace {

// A small machine: a mount table over folders of a temporary directory and the sysfs folders
// of its disks (a fixed SATA disk, a removable USB stick, an NVMe disk, an encrypted volume on
// the stick and a loop device whose image lies on the stick).
class DrivesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The mount table is written with this resolved path, so the expected roots must be built
        // from it as well; a temporary folder reached through a symbolic link would otherwise give
        // paths that match no mount point.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        // "mnt/usb stick/not-yet" is deliberately not created, so the tests also cover a path
        // whose last folders do not exist yet.
        for (const char* folder : {"mnt/usb stick/inner", "mnt/home/u", "mnt/crypt", "mnt/img",
                                   "mnt/shadow/deep", "mnt/stack", "mnt/btrfs", "plain"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        // A path through this link is expected to resolve to the stick's mount, not to the folder
        // that holds the link.
        ASSERT_TRUE(QFile::link(path("mnt/usb stick"), path("link-to-stick")));

        // Only whole disks get a removable file; partitions are folders below their disk. The
        // tests expect sdb1 to be removable, so a partition takes the flag of the disk folder
        // above it.
        writeFile("sys/devices/pci/block/sda/removable", "0\n");
        writeFile("sys/devices/pci/block/sda/sda1/partition", "1\n");
        writeFile("sys/devices/usb/block/sdb/removable", "1\n");
        writeFile("sys/devices/usb/block/sdb/sdb1/partition", "1\n");
        writeFile("sys/devices/usb/block/sdb/sdb2/partition", "2\n");
        writeFile("sys/devices/pci/nvme/block/nvme0n1/removable", "0\n");
        writeFile("sys/devices/pci/nvme/block/nvme0n1/nvme0n1p2/partition", "2\n");
        // The slaves link ties dm-0 to sdb2 on the stick, and the tests expect /mnt/crypt to count
        // as removable through it.
        writeFile("sys/devices/virtual/block/dm-0/removable", "0\n");
        link("sys/devices/virtual/block/dm-0/slaves/sdb2", "sys/devices/usb/block/sdb/sdb2");
        // The backing file lies on the stick's mount, so the loop mount /mnt/img is expected to be
        // removable as well.
        writeFile("sys/devices/virtual/block/loop0/removable", "0\n");
        writeFile("sys/devices/virtual/block/loop0/loop/backing_file",
                  (path("mnt/usb stick/disk.img") + u'\n').toUtf8());
        // As in the kernel's tree, sys/dev/block/major:minor links lead from the device numbers in
        // the mount table to the device folders.
        link("sys/dev/block/8:1", "sys/devices/pci/block/sda/sda1");
        link("sys/dev/block/8:17", "sys/devices/usb/block/sdb/sdb1");
        link("sys/dev/block/8:18", "sys/devices/usb/block/sdb/sdb2");
        link("sys/dev/block/259:2", "sys/devices/pci/nvme/block/nvme0n1/nvme0n1p2");
        link("sys/dev/block/253:0", "sys/devices/virtual/block/dm-0");
        link("sys/dev/block/7:0", "sys/devices/virtual/block/loop0");
        // This entry is needed only for the btrfs line: 0:60 has no sys/dev/block link, so the
        // disk is looked up by the source name /dev/sdb1.
        link("sys/class/block/sdb1", "sys/devices/usb/block/sdb/sdb1");

        const QByteArray t = QFile::encodeName(m_root);
        // Mountinfo writes a blank in a mount point as \040. Escaping the root as well keeps every
        // line valid, whatever the temporary path holds.
        const QByteArray escaped = QByteArray(t).replace(' ', "\\040");
        writeFile("mountinfo",
                  "1 0 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                  "20 1 8:17 / " +
                      escaped +
                      "/mnt/usb\\040stick rw - vfat /dev/sdb1 rw\n"
                      "21 20 0:50 / " +
                      escaped +
                      "/mnt/usb\\040stick/inner rw - tmpfs tmpfs rw\n"
                      "22 1 259:2 / " +
                      escaped +
                      "/mnt/home rw shared:5 master:2 - ext4 /dev/nvme0n1p2 rw\n"
                      "23 1 253:0 / " +
                      escaped +
                      "/mnt/crypt rw - ext4 /dev/mapper/crypt rw\n"
                      "24 1 7:0 / " +
                      escaped +
                      "/mnt/img rw - ext4 /dev/loop0 rw\n"
                      // a fixed disk on shadow/deep, then the stick mounted over shadow hides it
                      "25 1 8:1 / " +
                      escaped +
                      "/mnt/shadow/deep rw - ext4 /dev/sda1 rw\n"
                      "26 1 8:18 / " +
                      escaped +
                      "/mnt/shadow rw - vfat /dev/sdb2 rw\n"
                      // the stick stacked on top of a fixed disk at the same point
                      "27 1 8:1 / " +
                      escaped +
                      "/mnt/stack rw - ext4 /dev/sda1 rw\n"
                      "28 27 8:17 / " +
                      escaped +
                      "/mnt/stack rw - vfat /dev/sdb1 rw\n"
                      // numbers unknown to sysfs (as btrfs gives): found by the source's name
                      "29 1 0:60 /@ " +
                      escaped +
                      "/mnt/btrfs rw - btrfs /dev/sdb1 rw\n"
                      "this line is not a mount\n");
    }

    QString path(const char* relative) const { return m_root + u'/' + QString::fromUtf8(relative); }
    // Every fixture test reads its own tables instead of the process's real ones.
    Drives drives() const { return Drives(path("mountinfo"), path("sys")); }

    void writeFile(const char* relative, const QByteArray& content)
    {
        const QString name = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(name).path()));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Makes the symbolic link at relative, pointing at target; both are relative to the fixture
    // root.
    void link(const char* relative, const char* target)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        ASSERT_TRUE(QFile::link(path(target), path(relative)));
    }

    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

TEST_F(DrivesFixture, FindsMountAndRemovableDisk)
{
    const struct
    {
        const char* path;
        // A nullptr root stands for the "/" line of the table, which sits on 254:0, a device with
        // no sysfs entry.
        const char* mountRoot; // relative to the fixture; nullptr for "/"
        bool removable;
    } cases[] = {
        {"mnt/usb stick/not-yet/a.zip", "mnt/usb stick", true},
        {"mnt/usb stick", "mnt/usb stick", true},
        {"link-to-stick/a.zip", "mnt/usb stick", true},
        {"mnt/usb stick/inner/a.zip", "mnt/usb stick/inner", false},
        {"mnt/home/u/a.zip", "mnt/home", false},
        {"mnt/crypt/a.zip", "mnt/crypt", true},
        {"mnt/img/a.zip", "mnt/img", true},
        {"mnt/shadow/deep/a.zip", "mnt/shadow", true},
        {"mnt/stack/a.zip", "mnt/stack", true},
        {"mnt/btrfs/a.zip", "mnt/btrfs", true},
        {"plain/a.zip", nullptr, false},
    };
    const Drives fixture = drives();
    for (const auto& c : cases) {
        const QString file = path(c.path);
        // plain/a.zip lies under no fixture mount, so the lookup falls back to the table's "/"
        // entry and reports it as not removable.
        EXPECT_EQ(fixture.mountRoot(file), c.mountRoot ? path(c.mountRoot) : QStringLiteral("/"))
            << c.path;
        EXPECT_EQ(fixture.isRemovable(file), c.removable) << c.path;
    }
}

TEST_F(DrivesFixture, TablesCanBeNamedByEnvironment)
{
    // With both variables set, a default-constructed Drives reads the fixture's tables, as the two
    // checks below show.
    ScopedEnvironment mountinfo("WINTARN_MOUNTINFO", QFile::encodeName(path("mountinfo")));
    ScopedEnvironment sysfs("WINTARN_SYSFS", QFile::encodeName(path("sys")));
    EXPECT_TRUE(Drives().isRemovable(path("mnt/usb stick")));
    EXPECT_FALSE(Drives().isRemovable(path("mnt/home")));
}

TEST_F(DrivesFixture, UnreadableTableGivesRootAndNotRemovable)
{
    // An unreadable table gives no mount and root "/", and never a removable flag.
    const Drives missing(path("no-such-mountinfo"), path("sys"));
    EXPECT_FALSE(missing.mountOf(path("mnt/usb stick")).has_value());
    EXPECT_EQ(missing.mountRoot(path("mnt/usb stick")), QStringLiteral("/"));
    EXPECT_FALSE(missing.isRemovable(path("mnt/usb stick")));
    // An empty path finds no mount even when the tables can be read.
    EXPECT_FALSE(drives().mountOf(QString()).has_value());
}

TEST(Drives, ParsesMountInfoFields)
{
    // The first line tests the escapes \040 (blank), \134 (backslash) and \011 (tab) in the mount
    // point, and a blank in the source. The second line has no "-" separator and no type or
    // source, and the third has no valid device number, so only one entry may survive.
    const QList<MountEntry> mounts = Drives::parseMountInfo(
        "36 35 98:0 /mnt1 /mnt/a\\040b\\134c\\011d rw,noatime master:1 - ext3 /dev/x\\040y rw\n"
        "37 35 98:1 / /short rw\n"
        "38 35 nonsense / /x rw - ext3 /dev/z rw\n");
    ASSERT_EQ(mounts.size(), 1);
    EXPECT_EQ(mounts[0].id, 36);
    EXPECT_EQ(mounts[0].parentId, 35);
    EXPECT_EQ(mounts[0].major, 98u);
    EXPECT_EQ(mounts[0].minor, 0u);
    EXPECT_EQ(mounts[0].mountPoint, QStringLiteral("/mnt/a b\\c\td"));
    EXPECT_EQ(mounts[0].fileSystemType, QStringLiteral("ext3"));
    EXPECT_EQ(mounts[0].source, QStringLiteral("/dev/x y"));
}

// The real table of this process: the mount found for a path is the one its files live on.
TEST(Drives, RealMountTableMatchesDeviceNumbers)
{
    // std::nullopt clears both variables, so the default constructor reads the process's real
    // tables.
    ScopedEnvironment mountinfo("WINTARN_MOUNTINFO", std::nullopt);
    ScopedEnvironment sysfs("WINTARN_SYSFS", std::nullopt);
    const Drives real;
    for (const char* name : {"/", "/proc", "/tmp"}) {
        struct stat info = {};
        ASSERT_EQ(::stat(name, &info), 0);
        const std::optional<MountEntry> mount = real.mountOf(QString::fromLatin1(name));
        ASSERT_TRUE(mount.has_value()) << name;
        // The mount found for the path must carry the device number that stat reports for it.
        EXPECT_EQ(mount->major, major(info.st_dev)) << name;
        EXPECT_EQ(mount->minor, minor(info.st_dev)) << name;
    }
    // /proc is a mount of its own, so a file inside it has /proc as its root, and "/" is its own
    // root.
    EXPECT_EQ(real.mountRoot(QStringLiteral("/proc/self/status")), QStringLiteral("/proc"));
    EXPECT_EQ(real.mountRoot(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_FALSE(real.isRemovable(QStringLiteral("/proc")));
}

TEST(Drives, DiskSpaceOfRealFileSystem)
{
    const DiskSpace tmp = Drives::diskSpace(QStringLiteral("/tmp"));
    EXPECT_GT(tmp.freeBytes, 0);
    EXPECT_GE(tmp.totalBytes, tmp.freeBytes);
    // A folder still to be made counts as the file system it would be made on.
    EXPECT_EQ(Drives::diskSpace(QStringLiteral("/tmp/not/made/yet")).totalBytes, tmp.totalBytes);
    // An empty path reports -1 free bytes.
    EXPECT_EQ(Drives::diskSpace(QString()).freeBytes, -1);
}
