// The label of the file system a file lives on: the mount table names the device, and the label
// links (as udev makes them) name the device.
#include "scratch.h"
#include "volume_label.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;
using namespace tarn_test;

TEST(VolumeLabel, FollowsTheMountTableToTheLabelLinks)
{
    scratch_dir dir;
    const fs::path dev = dir.path() / "dev", labels = dir.path() / "by-label";
    write_file(dev / "sdz1", "");
    write_file(dev / "sdy1", "");
    fs::create_directories(labels);
    fs::create_symlink("../dev/sdz1", labels / "BACKUP\\x20DISK"); // udev escapes the space
    fs::create_symlink("../dev/gone", labels / "STALE");
    const fs::path mountinfo = dir.path() / "mountinfo";
    std::string table = "22 1 0:21 / /proc rw - proc proc rw\n";
    table += "30 1 8:33 / /media/backup rw shared:1 - vfat " + (dev / "sdz1").string() + " rw\n";
    table += "31 1 8:17 / /data rw - ext4 " + (dev / "sdy1").string() + " rw\n";
    table += "32 1 0:40 / /tmp rw - tmpfs tmpfs rw\n";
    write_file(mountinfo, table);
    struct row
    {
        unsigned major, minor;
        const char* label;
    };
    for (const row& r : {row{8, 33, "BACKUP DISK"}, // labelled
                         row{8, 17, ""},            // mounted, no label
                         row{0, 40, ""},            // not a device (tmpfs)
                         row{8, 49, ""}}) {         // not mounted
        SCOPED_TRACE(std::to_string(r.major) + ":" + std::to_string(r.minor));
        EXPECT_EQ(
            tarn::volume_label_of(makedev(r.major, r.minor), mountinfo.string(), labels.string()),
            r.label);
    }
}
