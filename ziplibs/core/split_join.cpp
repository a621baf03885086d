/*
 * Turns a split set into one single-disk archive inside an unnamed temporary file. join_split_set
 * finds the end record in the last segment and reads from it how many segments come before. It
 * copies the segments in order and records in starts where each one begins, then patches the copy
 * in place. The ZIP64 locator, every central record (rewrite_record turns disk plus offset into
 * one absolute offset) and both end records end up naming disk 0. All copying must finish before
 * any patching, because starts and the file size come from it.
 */
#include "split_join.h"

#include "byte_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace tarn {

namespace {

constexpr std::uint32_t sig_central = 0x02014b50;
constexpr std::uint32_t sig_eocd = 0x06054b50;
constexpr std::uint32_t sig_zip64_eocd = 0x06064b50;
constexpr std::uint32_t sig_zip64_locator = 0x07064b50;

struct joined_file
{
    int fd;
    std::uint64_t size;

    // Reads only inside size, compared so that at + n cannot overflow; a short pread counts as
    // failure.
    bool read(std::uint64_t at, void* into, std::size_t n) const
    {
        return at <= size && n <= size - at &&
               ::pread(fd, into, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
    }
    bool write(std::uint64_t at, const void* from, std::size_t n) const
    {
        return ::pwrite(fd, from, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
    }
};

void put16(std::uint8_t* p, std::uint64_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint64_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}
void put64(std::uint8_t* p, std::uint64_t v)
{
    put32(p, v);
    put32(p + 4, v >> 32);
}

// name.zip -> name.z01 (same case as the extension), disk counted from 0.
std::string segment_name(const std::string& last, std::uint32_t disk)
{
    // The extension is cut only when its dot follows the last slash: /a/b.zip with disk 0 gives
    // /a/b.z01, while /a.d/b gives /a.d/b.z01. Disk 99 gives .z100, because padding only reaches
    // two digits.
    std::size_t dot = last.rfind('.');
    std::size_t slash = last.rfind('/');
    std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                           ? last
                           : last.substr(0, dot);
    bool upper = dot != std::string::npos && dot + 1 < last.size() && last[dot + 1] == 'Z';
    std::string number = std::to_string(disk + 1);
    if (number.size() < 2) number = "0" + number;
    return base + (upper ? ".Z" : ".z") + number;
}

unique_fd make_unnamed_file()
{
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? env : "/tmp";
    // O_TMPFILE makes a file with no name; if that fails, a named file is created and unlinked at
    // once, so it too vanishes on close. An empty TMPDIR counts as unset.
    unique_fd fd(::open(dir.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600));
    if (fd) return fd;
    std::string path = dir + "/tarn-join-XXXXXX";
    fd.reset(::mkostemp(path.data(), O_CLOEXEC));
    if (fd) ::unlink(path.c_str());
    return fd;
}

join_status copy_segment(const std::string& path, int out, std::uint64_t& written)
{
    // Appends one whole segment to out and adds the bytes copied to written; a segment that cannot
    // be opened is reported as missing, not as damaged.
    unique_fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return join_status::missing_segment;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return join_status::damaged;
        if (n == 0) return join_status::ok;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                return (errno == ENOSPC || errno == EDQUOT) ? join_status::no_space
                                                            : join_status::cannot_write;
            done += w;
        }
        written += static_cast<std::uint64_t>(n);
    }
}

// Rewrites one central record at `pos`; returns its length, 0 when it is not a record.
std::size_t rewrite_record(const joined_file& f, std::uint64_t pos,
                           const std::vector<std::uint64_t>& starts)
{
    // Fixed fields used: compressed size at 20, size at 24, name, extra and comment lengths at 28
    // to 32, start disk at 34, local header offset at 42. The returned length includes the
    // comment, so the caller lands on the next record.
    std::uint8_t fixed[46];
    if (!f.read(pos, fixed, sizeof fixed) || le32(fixed) != sig_central) return 0;
    std::size_t name_len = le16(fixed + 28), extra_len = le16(fixed + 30);
    std::size_t length = 46 + name_len + extra_len + le16(fixed + 32);
    std::uint32_t usize = le32(fixed + 24), csize = le32(fixed + 20), offset = le32(fixed + 42);
    std::uint16_t disk = le16(fixed + 34);

    std::vector<std::uint8_t> extra(extra_len);
    if (!f.read(pos + 46 + name_len, extra.data(), extra_len)) return 0;
    // The ZIP64 field holds, in this order, only the values whose header field is saturated.
    std::uint8_t* z64_offset = nullptr;
    std::uint8_t* z64_disk = nullptr;
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        std::size_t len = le16(&extra[at + 2]);
        if (at + 4 + len > extra.size()) break;
        if (le16(&extra[at]) == 0x0001) {
            // Values are skipped in their fixed order; e.g. with size and offset saturated, the
            // offset is the second 8-byte value, at at + 12.
            std::size_t p = at + 4;
            if (usize == 0xFFFFFFFF) p += 8;
            if (csize == 0xFFFFFFFF) p += 8;
            if (offset == 0xFFFFFFFF && p + 8 <= at + 4 + len) z64_offset = &extra[p], p += 8;
            if (disk == 0xFFFF && p + 4 <= at + 4 + len) z64_disk = &extra[p];
        }
        at += 4 + len;
    }
    std::uint64_t real_disk = z64_disk ? le32(z64_disk) : disk;
    std::uint64_t real_offset = z64_offset ? le64(z64_offset) : offset;
    if (real_disk >= starts.size()) return 0;
    // With starts {0, 1000}, disk 1 and offset 40 give 1040.
    std::uint64_t absolute = starts[real_disk] + real_offset;

    if (z64_disk)
        put32(z64_disk, 0);
    else
        put16(fixed + 34, 0);
    if (z64_offset)
        put64(z64_offset, absolute);
    else if (absolute < 0xFFFFFFFF)
        put32(fixed + 42, absolute);
    else
        return 0; // would need a ZIP64 field the record does not have
    if (!f.write(pos, fixed, sizeof fixed) ||
        !f.write(pos + 46 + name_len, extra.data(), extra_len))
        return 0;
    return length;
}

} // namespace

// Names the unnamed file through the process's descriptor table, so it can be opened again while
// joined stays open.
std::string joined_path(const unique_fd& joined)
{
    return "/proc/self/fd/" + std::to_string(joined.get());
}

join_status join_split_set(const std::string& last_segment, unique_fd& joined)
{
    unique_fd last(::open(last_segment.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {
    };
    if (!last || ::fstat(last.get(), &st) != 0) return join_status::missing_segment;
    std::uint64_t last_size = static_cast<std::uint64_t>(st.st_size);
    if (last_size < 22) return join_status::not_split;

    // The end record: the last signature whose comment fits the file.
    std::size_t tail_len = static_cast<std::size_t>(std::min<std::uint64_t>(last_size, 22 + 65535));
    std::vector<std::uint8_t> tail(tail_len);
    if (::pread(last.get(), tail.data(), tail_len, static_cast<off_t>(last_size - tail_len)) !=
        static_cast<ssize_t>(tail_len))
        return join_status::damaged;
    std::size_t eocd = tail_len;
    for (std::size_t i = tail_len - 22 + 1; i-- > 0;)
        if (le32(&tail[i]) == sig_eocd && i + 22 + le16(&tail[i + 20]) <= tail_len) {
            eocd = i;
            break;
        }
    if (eocd == tail_len) return join_status::damaged;
    // The last disk's number is the number of segments before it.
    std::uint32_t disks = le16(&tail[eocd + 4]);
    // The ZIP64 locator is the 20 bytes right before the end record; its total disk count at 16
    // replaces the 16-bit count when it is above 1.
    bool has_locator = eocd >= 20 && le32(&tail[eocd - 20]) == sig_zip64_locator;
    if (has_locator && le32(&tail[eocd - 20 + 16]) > 1) disks = le32(&tail[eocd - 20 + 16]) - 1;
    if (disks == 0 || disks >= 0xFFFF) return join_status::not_split;

    joined = make_unnamed_file();
    if (!joined) return join_status::cannot_write;
    std::vector<std::uint64_t> starts;
    std::uint64_t written = 0;
    // Segment d lands at starts[d], the total size of the segments before it; the last one is
    // last_segment itself, and the others are named from it.
    for (std::uint32_t d = 0; d <= disks; ++d) {
        starts.push_back(written);
        std::string path = d == disks ? last_segment : segment_name(last_segment, d);
        join_status s = copy_segment(path, joined.get(), written);
        if (s != join_status::ok) return s;
    }
    joined_file f{joined.get(), written};
    // The last segment ends the joined file, so the tail read from it maps back: e.g. 5000 bytes
    // written, tail_len 300 and eocd 278 put the end record at 4978.
    std::uint64_t eocd_pos = written - tail_len + eocd;

    std::uint8_t end[22];
    if (!f.read(eocd_pos, end, sizeof end)) return join_status::damaged;
    std::uint64_t cd_disk = le16(end + 6), entries = le16(end + 10), cd_size = le32(end + 12),
                  cd_offset = le32(end + 16);
    std::uint64_t z64_pos = 0;
    std::uint8_t z64[56];
    if (has_locator) {
        std::uint8_t loc[20];
        if (!f.read(eocd_pos - 20, loc, sizeof loc)) return join_status::damaged;
        std::uint64_t loc_disk = le32(loc + 4);
        if (loc_disk >= starts.size()) return join_status::damaged;
        z64_pos = starts[loc_disk] + le64(loc + 8);
        if (!f.read(z64_pos, z64, sizeof z64) || le32(z64) != sig_zip64_eocd)
            return join_status::damaged;
        cd_disk = le32(z64 + 20);
        entries = le64(z64 + 32);
        cd_size = le64(z64 + 40);
        cd_offset = le64(z64 + 48);
        // The locator now points at the absolute position of the ZIP64 end record, on disk 0 of a
        // one-disk set.
        put32(loc + 4, 0);
        put64(loc + 8, z64_pos);
        put32(loc + 16, 1);
        if (!f.write(eocd_pos - 20, loc, sizeof loc)) return join_status::cannot_write;
    }
    if (cd_disk >= starts.size()) return join_status::damaged;
    std::uint64_t cd_start = starts[cd_disk] + cd_offset;

    std::uint64_t pos = cd_start;
    for (std::uint64_t i = 0; i < entries; ++i) {
        std::size_t len = rewrite_record(f, pos, starts);
        if (len == 0) return join_status::damaged;
        pos += len;
    }
    // The records must fill the declared directory size exactly; otherwise the directory counts as
    // damaged.
    if (pos != cd_start + cd_size) return join_status::damaged;

    put16(end + 4, 0);
    put16(end + 6, 0);
    // This disk and the directory disk become 0, and the count of entries on this disk takes the
    // total, since one disk now holds them all.
    std::memcpy(end + 8, end + 10, 2);
    if (le32(end + 16) != 0xFFFFFFFF) {
        if (cd_start >= 0xFFFFFFFF) return join_status::damaged;
        put32(end + 16, cd_start);
    }
    if (!f.write(eocd_pos, end, sizeof end)) return join_status::cannot_write;
    if (has_locator) {
        put32(z64 + 16, 0);
        put32(z64 + 20, 0);
        // The ZIP64 end record gets the same changes: disks 0, entries on this disk set to the
        // total, and the directory offset made absolute.
        std::memcpy(z64 + 24, z64 + 32, 8);
        put64(z64 + 48, cd_start);
        if (!f.write(z64_pos, z64, sizeof z64)) return join_status::cannot_write;
    }
    return join_status::ok;
}

} // namespace tarn
