// Adding with -s SIZE (or -!) writes the archive as a split set name.z01 ... name.zip, judged
// by our own reader, 7-Zip, and Info-ZIP zip joining it back into one archive.
#include "unzip_harness.h"
#include "zip_test_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <sys/mount.h>

namespace fs = std::filesystem;

namespace tarn_test {

namespace {

class split_write : public zip_test
{
protected:
    void make_tree()
    {
        put("tree/noise.bin", noise(300000, 71));
        put("tree/text.txt", sample_text(400000, 72));
        put("tree/small.txt", "small");
    }
    std::vector<std::string> volumes() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir()))
            if (e.path().filename().string().rfind("set.", 0) == 0)
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    bool extracts_whole(const std::vector<std::string>& switches)
    {
        std::vector<std::string> args = {""};
        args.insert(args.end(), switches.begin(), switches.end());
        args.insert(args.end(), {"set.zip", "-d", "out"});
        fs::remove_all("out");
        unzip_call call;
        if (call.run(args) != 0) return false;
        for (const char* name : {"noise.bin", "text.txt", "small.txt"})
            if (read_file(fs::path("out") / "tree" / name) != read_file(fs::path("tree") / name))
                return false;
        return true;
    }
};

TEST_F(split_write, FixedSizeVolumesAreReadByPeers)
{
    make_tree();
    for (const char* level : {"-6", "-0"}) {
        SCOPED_TRACE(level);
        for (const std::string& v : volumes())
            fs::remove(v);
        // (Info-ZIP's own join fails on 64 KiB volumes, its own sets included.)
        ASSERT_EQ(zip({level, "-s", "100k", "-r", "set.zip", "tree"}), 0u);
        std::vector<std::string> written = volumes();
        ASSERT_GE(written.size(), 3u);
        EXPECT_EQ(written.front(), "set.z01");
        EXPECT_EQ(written.back(), "set.zip");
        for (const std::string& v : written)
            EXPECT_LE(fs::file_size(v), 100u * 1024) << v;

        EXPECT_TRUE(extracts_whole({"-!"}));
        EXPECT_TRUE(sevenzip_tests("set.zip"));
        fs::remove("joined.zip");
        ASSERT_EQ(run_shell("zip -q -s 0 set.zip --out joined.zip"), 0);
        EXPECT_TRUE(unzip_tests("joined.zip"));
    }
}

// Encrypted entries cross volume boundaries as well as any.
TEST_F(split_write, EncryptedSetIsReadBack)
{
    make_tree();
    ASSERT_EQ(zip({"-e", "-s", "100k", "-r", "set.zip", "tree"}, nullptr, "secret"), 0u);
    EXPECT_GE(volumes().size(), 3u);
    EXPECT_TRUE(sevenzip_tests("set.zip", "secret"));
    fs::remove_all("out");
    EXPECT_EQ(unzip({"secret", "-!", "set.zip", "-d", "out"}), 0u);
    EXPECT_EQ(read_file("out/tree/noise.bin"), read_file("tree/noise.bin"));
}

// An existing archive is copied into the set with the new files; a set that fits one volume
// is an ordinary archive.
TEST_F(split_write, ExistingEntriesGoIntoTheSet)
{
    make_tree();
    ASSERT_EQ(zip({"-!", "set.zip", "tree/small.txt"}), 0u);
    EXPECT_EQ(volumes(), std::vector<std::string>{"set.zip"});
    EXPECT_TRUE(unzip_tests("set.zip"));
    ASSERT_EQ(zip({"-s", "64k", "-r", "set.zip", "tree"}), 0u);
    EXPECT_GE(volumes().size(), 3u);
    EXPECT_TRUE(extracts_whole({"-!"}));

    // Adding to a split set reads it in place and writes the whole set again.
    put("later.txt", sample_text(50000, 73));
    EXPECT_EQ(zip({"set.zip", "later.txt"}), 410u); // without multidisk
    ASSERT_EQ(zip({"-s", "64k", "set.zip", "later.txt"}), 0u);
    EXPECT_TRUE(extracts_whole({"-!"}));
    EXPECT_EQ(read_file("out/later.txt"), read_file("later.txt"));
    EXPECT_TRUE(sevenzip_tests("set.zip"));
}

// Clearing disks is for removable drives: on a fixed one it is refused before anything is
// written.
TEST_F(split_write, ClearDisksOnAFixedDriveIsRefused)
{
    make_tree();
    EXPECT_EQ(zip({"-!", "-&", "-s", "64k", "-r", "set.zip", "tree"}), 400u);
    EXPECT_TRUE(volumes().empty());
}

// Stopping while the set is written leaves no volume of it behind, and the old archive as it was.
TEST_F(split_write, StopLeavesNoVolumes)
{
    make_tree();
    ASSERT_EQ(zip({"set.zip", "tree/small.txt"}), 0u);
    const std::string before = read_file("set.zip");
    zip_call call;
    call.stop_when = [](const zip_message& m) { return m.code == TARN_MSG_DONE; };
    EXPECT_EQ(zip({"-s", "64k", "-r", "set.zip", "tree"}, &call), 190u);
    EXPECT_EQ(volumes(), std::vector<std::string>{"set.zip"});
    EXPECT_EQ(read_file("set.zip"), before);
}

// A 1 MiB tmpfs on usb/ that a drive table of the test's own makes a removable disk.
class spanned_disk : public split_write
{
protected:
    void SetUp() override
    {
        split_write::SetUp();
        fs::create_directories("usb");
        if (::mount("tmpfs", "usb", "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        m_mounted = true;
        const fs::path drives = dir() / "drives";
        put("drives/sys/devices/usb/block/sdb/removable", "1\n");
        put("drives/sys/devices/usb/block/sdb/sdb1/partition", "1\n");
        fs::create_directories(drives / "sys/dev/block");
        fs::create_symlink(drives / "sys/devices/usb/block/sdb/sdb1",
                           drives / "sys/dev/block/8:17");
        put("drives/mountinfo", "1 0 254:0 / / rw - ext4 /dev/vda rw\n20 1 8:17 / " +
                                    (dir() / "usb").string() + " rw - vfat /dev/sdb1 rw\n");
        ::setenv("WINTARN_MOUNTINFO", (drives / "mountinfo").c_str(), 1);
        ::setenv("WINTARN_SYSFS", (drives / "sys").c_str(), 1);
        fs::create_directories("away");
        put("tree/a.bin", noise(2500000, 81));
        put("tree/b.bin", noise(2500000, 82));
    }
    void TearDown() override
    {
        ::unsetenv("WINTARN_MOUNTINFO");
        ::unsetenv("WINTARN_SYSFS");
        if (m_mounted) ::umount("usb");
        split_write::TearDown();
    }
    // "Changes the disk": the volumes on it are carried away.
    static void carry_volumes_away()
    {
        for (const auto& e : fs::directory_iterator("usb"))
            if (e.path().filename().string().rfind("span.z", 0) == 0) {
                fs::copy_file(e.path(), fs::path("away") / e.path().filename());
                fs::remove(e.path());
            }
    }
    static std::vector<int> asked(const std::vector<zip_message>& messages)
    {
        std::vector<int> out;
        for (const zip_message& m : messages)
            if (m.code == TARN_MSG_NEW_DISK) out.push_back(m.count);
        return out;
    }

    bool m_mounted = false;
};

// 5 MB onto 1 MiB disks: each full volume is carried away when the next disk is asked for, and
// the reading side asks for every one of them by number.
TEST_F(spanned_disk, SpansDisksAndReadsThemBack)
{
    zip_call call;
    call.stop_when = [](const zip_message& m) {
        if (m.code == TARN_MSG_NEW_DISK) carry_volumes_away();
        return false;
    };
    ASSERT_EQ(zip({"-!", "-0", "-r", "usb/span.zip", "tree"}, &call), 0u);
    const std::vector<int> numbers = asked(call.messages);
    ASSERT_GE(numbers.size(), 5u);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], static_cast<int>(i) + 2);
    for (const auto& e : fs::directory_iterator("away"))
        EXPECT_LE(fs::file_size(e.path()), 1u << 20);

    // Read from another folder, where the asked volume is put each time.
    fs::create_directories("read");
    fs::copy_file("usb/span.zip", "read/span.zip");
    unzip_call read;
    read.stop_when = [](const message& m) {
        if (m.code == TARN_MSG_NEW_DISK) {
            std::string name =
                "span.z" + std::string(m.count < 10 ? "0" : "") + std::to_string(m.count);
            fs::rename(fs::path("away") / name, fs::path("read") / name);
        }
        return false;
    };
    ASSERT_EQ(read.run({"", "-!", "read/span.zip", "-d", "out"}), 0u);
    std::vector<int> wanted;
    for (const message& m : read.of(TARN_MSG_NEW_DISK))
        wanted.push_back(m.count);
    EXPECT_EQ(wanted.size(), numbers.size());
    EXPECT_EQ(read_file("out/tree/a.bin"), read_file("tree/a.bin"));
    EXPECT_EQ(read_file("out/tree/b.bin"), read_file("tree/b.bin"));
    EXPECT_TRUE(sevenzip_tests("read/span.zip"));
}

// Cancel at the second disk question: nothing of the run is left on the disk in the drive.
TEST_F(spanned_disk, CancelLeavesNoVolumeBehind)
{
    zip_call call;
    int questions = 0;
    call.stop_when = [&](const zip_message& m) {
        if (m.code != TARN_MSG_NEW_DISK) return false;
        carry_volumes_away();
        return ++questions == 2;
    };
    EXPECT_EQ(zip({"-!", "-0", "-r", "usb/span.zip", "tree"}, &call), 190u);
    EXPECT_TRUE(fs::is_empty("usb"));
}

// Clear Disks empties each disk's folder (not its subfolders) before a volume goes on it.
TEST_F(spanned_disk, ClearDisksEmptiesEachDisk)
{
    put("usb/old.txt", std::string(600000, 'x'));
    put("usb/keep/inner.txt", "inner");
    zip_call call;
    call.stop_when = [](const zip_message& m) {
        if (m.code == TARN_MSG_NEW_DISK) carry_volumes_away();
        return false;
    };
    ASSERT_EQ(zip({"-!", "-&", "-0", "-r", "usb/span.zip", "tree"}, &call), 0u);
    EXPECT_FALSE(fs::exists("usb/old.txt"));
    EXPECT_TRUE(fs::exists("usb/keep/inner.txt"));
    EXPECT_TRUE(fs::exists("usb/span.zip"));
}

} // namespace

} // namespace tarn_test
