/*
 * Keeps the tail of an archive in a side file, so an in-place change can be undone. The journal is
 * a 48-byte header followed by a verbatim copy of the tail. The header holds the magic, the inode,
 * the old size, the offset, the tail length, the tail CRC and a header CRC, all little-endian.
 * save_journal copies the tail in 1 MiB chunks, writes the header last, then syncs the journal and
 * its folder. read_journal accepts a journal only when both CRCs match and the offset plus the
 * tail length equals the old size. restore_from_journal writes the tail back and truncates;
 * recover_interrupted_change does so only when the archive still has the recorded inode.
 */
#include "append_journal.h"

#include "byte_reader.h"
#include "crc.h"
#include "file_io.h"
#include "unique_fd.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace tarn {

namespace {

constexpr char magic[8] = {'T', 'A', 'R', 'N', 'J', 'R', 'N', '1'};
// Layout: magic 0..7, inode 8, old size 16, offset 24, tail length 32, tail CRC 40..43, header CRC
// 44..47.
constexpr std::size_t header_size = 48;
constexpr std::size_t copy_chunk = 1u << 20;

struct journal_header
{
    std::uint64_t inode = 0;
    std::uint64_t old_size = 0;
    std::uint64_t offset = 0;
    std::uint64_t tail_length = 0;
    std::uint32_t tail_crc = 0;
};

void put64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::array<std::uint8_t, header_size> encode(const journal_header& h)
{
    std::array<std::uint8_t, header_size> b{};
    std::memcpy(b.data(), magic, 8);
    put64(b.data() + 8, h.inode);
    put64(b.data() + 16, h.old_size);
    put64(b.data() + 24, h.offset);
    put64(b.data() + 32, h.tail_length);
    // tail_crc is written as eight bytes; its four upper bytes are zero and are then replaced by
    // the header CRC at 44.
    put64(b.data() + 40, h.tail_crc);
    // The header CRC covers bytes 0..43, so it also protects the tail CRC.
    std::uint32_t crc = crc32_update(0, {b.data(), 44});
    for (int i = 0; i < 4; ++i)
        b[44 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return b;
}

bool decode(const std::uint8_t* b, journal_header& h)
{
    if (std::memcmp(b, magic, 8) != 0 || crc32_update(0, {b, 44}) != le32(b + 44)) return false;
    h.inode = le64(b + 8);
    h.old_size = le64(b + 16);
    h.offset = le64(b + 24);
    h.tail_length = le64(b + 32);
    h.tail_crc = le32(b + 40);
    // Rejects a header whose fields disagree. For example, old size 1000 and offset 800 require a
    // tail length of exactly 200.
    return h.offset + h.tail_length == h.old_size;
}

// Reads the journal's header and checks the CRC of its tail.
bool read_journal(int jfd, journal_header& h)
{
    std::uint8_t b[header_size];
    if (!pread_all(jfd, b, header_size, 0) || !decode(b, h)) return false;
    std::vector<std::uint8_t> buf(copy_chunk);
    std::uint32_t crc = 0;
    for (std::uint64_t done = 0; done < h.tail_length;) {
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(copy_chunk, h.tail_length - done));
        if (!pread_all(jfd, buf.data(), n, header_size + done)) return false;
        crc = crc32_update(crc, {buf.data(), n});
        done += n;
    }
    return crc == h.tail_crc;
}

} // namespace

std::string journal_path(const std::string& archive)
{
    return archive + ".tarn-journal";
}

bool save_journal(const std::string& archive, int fd, std::uint64_t offset)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) return false;
    journal_header h;
    h.inode = st.st_ino;
    h.old_size = static_cast<std::uint64_t>(st.st_size);
    // An offset past the end is clamped to the end. With a 1000-byte file and offset 1200, the
    // offset becomes 1000 and the tail is 0 bytes, so the journal holds only its header.
    h.offset = std::min(offset, h.old_size);
    h.tail_length = h.old_size - h.offset;

    std::string path = journal_path(archive);
    // O_TRUNC replaces any leftover journal, and O_NOFOLLOW refuses a symbolic link at that path.
    unique_fd jfd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!jfd) return false;
    std::vector<std::uint8_t> buf(copy_chunk);
    std::uint32_t crc = 0;
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < h.tail_length;) {
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(copy_chunk, h.tail_length - done));
        ok = pread_all(fd, buf.data(), n, h.offset + done) &&
             pwrite_all(jfd.get(), buf.data(), n, header_size + done);
        crc = crc32_update(crc, {buf.data(), n});
        done += n;
    }
    h.tail_crc = crc;
    // The header is written only after the whole tail. A journal cut short before that point has
    // zeros, or nothing, where the magic should be, so decode rejects it.
    auto header = encode(h);
    ok = ok && pwrite_all(jfd.get(), header.data(), header.size(), 0) && ::fsync(jfd.get()) == 0 &&
         sync_folder(folder_of(path));
    if (!ok) {
        // errno is saved across the unlink, so the caller sees the error of the step that failed.
        int saved = errno;
        ::unlink(path.c_str());
        errno = saved;
    }
    return ok;
}

bool restore_from_journal(const std::string& archive, int fd)
{
    std::string path = journal_path(archive);
    unique_fd jfd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    journal_header h;
    if (!jfd || !read_journal(jfd.get(), h)) return false;
    std::vector<std::uint8_t> buf(copy_chunk);
    for (std::uint64_t done = 0; done < h.tail_length;) {
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(copy_chunk, h.tail_length - done));
        if (!pread_all(jfd.get(), buf.data(), n, header_size + done) ||
            !pwrite_all(fd, buf.data(), n, h.offset + done))
            return false;
        done += n;
    }
    // Truncating to the old size removes whatever the change appended beyond the old end.
    if (::ftruncate(fd, static_cast<off_t>(h.old_size)) != 0 || ::fsync(fd) != 0) return false;
    drop_journal(archive);
    return true;
}

void drop_journal(const std::string& archive)
{
    std::string path = journal_path(archive);
    if (::unlink(path.c_str()) == 0) sync_folder(folder_of(path));
}

recovery recover_interrupted_change(const std::string& archive)
{
    std::string path = journal_path(archive);
    unique_fd jfd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!jfd) return recovery::nothing;
    journal_header h;
    struct stat st
    {
    };
    // An inode that differs means the path now names another file, so the tail must not be written
    // into it.
    bool usable = read_journal(jfd.get(), h) && ::stat(archive.c_str(), &st) == 0 &&
                  static_cast<std::uint64_t>(st.st_ino) == h.inode;
    // The journal is closed here because drop_journal and restore_from_journal reopen it by path.
    jfd.reset();
    if (!usable) {
        // Cut short before it was synced (the archive was not touched then), or left beside a
        // file that has since been replaced: it restores nothing.
        drop_journal(archive);
        return recovery::discarded;
    }
    unique_fd afd(::open(archive.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!afd || !restore_from_journal(archive, afd.get())) return recovery::failed;
    return recovery::restored;
}

} // namespace tarn
