// Copying a range of one file into another: in the kernel on one file system, through a buffer
// between two (where copy_file_range refuses), with the same bytes either way.
#include "compress_pipeline.h"
#include "file_io.h"
#include "scratch.h"
#include "unique_fd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarn_test;

namespace {

long file_system_of(const fs::path& p)
{
    struct statfs s
    {
    };
    return ::statfs(p.c_str(), &s) == 0 ? static_cast<long>(s.f_type) : -1;
}

} // namespace

TEST(CopyRange, CopiesTheSameBytesWithinAndAcrossFileSystems)
{
    scratch_dir dir;
    const std::string source = noise(3u << 20, 7);
    std::vector<std::pair<const char*, fs::path>> sources = {{"one file system", dir / "source"}};
    // /dev/shm is a tmpfs where there is one: a second file system without mounting anything.
    std::string shm = "/dev/shm/tarn-copy-XXXXXX";
    const bool across = file_system_of("/dev/shm") != -1 &&
                        file_system_of("/dev/shm") != file_system_of(dir.path()) &&
                        ::close(::mkstemp(shm.data())) == 0;
    if (across) sources.emplace_back("from another file system", shm);
    for (const auto& [what, from_path] : sources) {
        SCOPED_TRACE(what);
        write_file(from_path, source);
        write_file(dir / "target", std::string(500, 'x'));
        tarn::unique_fd from(::open(from_path.c_str(), O_RDONLY));
        tarn::unique_fd to(::open((dir / "target").c_str(), O_RDWR));
        ASSERT_TRUE(from && to);
        const std::uint64_t size = (2u << 20) + 7;
        ASSERT_TRUE(tarn::copy_range(from.get(), 1000, to.get(), 500, size));
        EXPECT_EQ(read_file(dir / "target"), std::string(500, 'x') + source.substr(1000, size));
        // A source that ends early fails with errno 0.
        errno = EIO;
        EXPECT_FALSE(tarn::copy_range(from.get(), source.size() - 10, to.get(), 0, 20));
        EXPECT_EQ(errno, 0);
    }
    if (across) ::unlink(shm.c_str());
}

TEST(ReadPiece, ReadsWhatTheFileHoldsNowNotWhatItOnceSaid)
{
    scratch_dir dir;
    write_file(dir.path() / "f", "0123456789");
    tarn::unique_fd fd(::open((dir.path() / "f").c_str(), O_RDONLY));
    ASSERT_TRUE(fd);
    struct row
    {
        std::uint64_t offset, length, more;
        const char* expected;
    };
    const row rows[] = {
        {0, 4, 0, "0123"},         // a middle piece: what was planned
        {0, 4, 100, "0123456789"}, // the last piece of a file that grew: to its end
        {0, 4, 3, "0123456"},      // but no further than allowed
        {0, 20, 0, "0123456789"},  // a file that shrank: what is left
        {8, 4, 0, "89"},           {20, 4, 5, ""},
    };
    for (const row& r : rows) {
        tarn::byte_buffer into;
        ASSERT_EQ(tarn::read_piece(fd.get(), into, r.offset, r.length, r.more), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(into.data()), into.size()), r.expected)
            << r.offset << "+" << r.length << " (" << r.more << " more)";
    }
    // Files under /proc say they hold nothing.
    tarn::unique_fd proc(::open("/proc/version", O_RDONLY));
    tarn::byte_buffer version;
    ASSERT_EQ(tarn::read_piece(proc.get(), version, 0, 0, 1 << 20), 0);
    EXPECT_GT(version.size(), 10u);
}
