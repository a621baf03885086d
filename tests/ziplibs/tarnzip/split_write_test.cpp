// Adding with -s SIZE (or -!) writes the archive as a split set name.z01 ... name.zip, judged
// by our own reader, 7-Zip, and Info-ZIP zip joining it back into one archive.
#include "unzip_harness.h"
#include "zip_test_fixture.h"

#include <filesystem>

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

} // namespace

} // namespace tarn_test
