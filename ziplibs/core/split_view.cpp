/*
 * Presents a split set as one continuous byte range without copying it. The volumes stay open in
 * place and are laid end to end. Only the span from the central directory to the end is held in
 * memory (m_tail), after its records are rewritten to single-disk offsets. Reads below
 * m_tail_start go to the volume files, and later ones come from m_tail. open reads the last
 * volume's end record and opens every other volume, asking through the callback when one is
 * missing. It then repeats place_volumes, build_directory and two checks of the local headers
 * until they agree, asking again for whichever volume fails.
 */
#include "split_view.h"

#include "byte_reader.h"
#include "file_io.h"
#include "memory_bound.h"
#include "record_layout.h"
#include "volume_names.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarn {

namespace {

bool file_size(int fd, std::uint64_t& size)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// Where the end record of the last volume is (counted back from its end), how many volumes come
// before it, and whether ZIP64 end records precede it.
struct last_volume_end
{
    std::uint64_t eocd_back = 0;
    std::uint64_t disks = 0;
    bool locator = false;
};

split_status read_last_end(int fd, std::uint64_t size, last_volume_end& out)
{
    if (size < eocd_size) return split_status::not_split;
    std::size_t tail_len = static_cast<std::size_t>(std::min<std::uint64_t>(size, 22 + 65535));
    std::vector<std::uint8_t> tail(tail_len);
    if (!pread_all(fd, tail.data(), tail_len, size - tail_len)) return split_status::damaged;
    // The last signature whose comment fits the file.
    std::size_t eocd = tail_len;
    for (std::size_t i = tail_len - eocd_size + 1; i-- > 0;)
        if (le32(&tail[i]) == sig_eocd && i + eocd_size + le16(&tail[i + 20]) <= tail_len) {
            eocd = i;
            break;
        }
    if (eocd == tail_len) return split_status::damaged;
    // Kept as a distance from the end, which stays right because the last volume is always laid
    // after all the others.
    out.eocd_back = tail_len - eocd;
    out.disks = le16(&tail[eocd + 4]);
    out.locator = eocd >= locator_size && le32(&tail[eocd - locator_size]) == sig_zip64_locator;
    if (out.locator) {
        std::uint32_t total = le32(&tail[eocd - locator_size + 16]);
        if (total > 1) out.disks = total - 1;
    }
    if (out.disks == 0) return split_status::not_split;
    return out.disks < 0xFFFF ? split_status::ok : split_status::damaged;
}

// Rewrites the central record at `pos` of the directory `t` (which ends at `limit`) to
// single-disk offsets; returns its length, 0 when it is not a sound record.
template <typename Volumes, typename Placement>
std::size_t rewrite_record(std::vector<std::uint8_t>& t, std::size_t pos, std::size_t limit,
                           const Volumes& volumes, Placement& out)
{
    // Every read stays below limit, the directory's end, so a record cannot reach into the end
    // records.
    if (pos > limit || limit - pos < 46 || le32(&t[pos]) != sig_central) return 0;
    std::uint8_t* fixed = &t[pos];
    std::size_t name_len = le16(fixed + 28), extra_len = le16(fixed + 30);
    std::size_t length = 46 + name_len + extra_len + le16(fixed + 32);
    if (limit - pos < length) return 0;
    std::uint32_t usize = le32(fixed + 24), csize = le32(fixed + 20), offset = le32(fixed + 42);
    std::uint16_t disk = le16(fixed + 34);

    // The ZIP64 field holds, in this order, only the values whose header field is saturated.
    std::uint8_t* extra = fixed + 46 + name_len;
    std::uint8_t* z64_offset = nullptr;
    std::uint8_t* z64_disk = nullptr;
    out.compressed = csize;
    // Bit 3 of the general flags: the sizes follow the data in a descriptor, which misfit_volume
    // allows for.
    out.descriptor = le16(fixed + 8) & 8;
    for (std::size_t at = 0; at + 4 <= extra_len;) {
        std::size_t len = le16(extra + at + 2);
        if (at + 4 + len > extra_len) break;
        if (le16(extra + at) == 0x0001) {
            std::size_t p = at + 4, end = at + 4 + len;
            if (usize == 0xFFFFFFFF) p += 8;
            // Here the compressed size is also taken from the ZIP64 field, since misfit_volume
            // needs the real length of the data.
            if (csize == 0xFFFFFFFF && p + 8 <= end) out.compressed = le64(extra + p), p += 8;
            if (offset == 0xFFFFFFFF && p + 8 <= end) z64_offset = extra + p, p += 8;
            if (disk == 0xFFFF && p + 4 <= end) z64_disk = extra + p;
        }
        at += 4 + len;
    }
    out.disk = z64_disk ? le32(z64_disk) : disk;
    out.offset = z64_offset ? le64(z64_offset) : offset;
    // An offset past its volume is left to the check of the local headers: that volume is then
    // not the set's.
    if (out.disk >= volumes.size()) return 0;
    std::uint64_t absolute = volumes[out.disk].start + out.offset;

    if (z64_disk)
        store_le32(z64_disk, 0);
    else
        store_le16(fixed + 34, 0);
    if (z64_offset)
        store_le64(z64_offset, absolute);
    else if (absolute < 0xFFFFFFFF)
        store_le32(fixed + 42, static_cast<std::uint32_t>(absolute));
    else
        return 0; // would need a ZIP64 field the record does not have
    return length;
}

} // namespace

split_status split_view::open_volume(std::uint32_t disk, const ask_fn& ask)
{
    volume& v = m_volumes[disk];
    for (;;) {
        // Retries until a regular file opens under the volume's name; each failure asks once more,
        // and ask_for ends the loop when there is no callback, the question limit is reached or
        // the callback answers false.
        v.fd.reset(::open(volume_name(m_last, disk).c_str(), O_RDONLY | O_CLOEXEC));
        if (v.fd && file_size(v.fd.get(), v.size)) return split_status::ok;
        v.fd.reset();
        if (split_status s = ask_for(disk, ask); s != split_status::ok) return s;
    }
}

split_status split_view::ask_for(std::uint32_t disk, const ask_fn& ask)
{
    // Questions are counted per volume; the callback gets a 1-based number, so disk 0 is asked for
    // as 1.
    if (!ask || ++m_questions[disk] > max_questions) return split_status::missing;
    return ask(disk + 1) ? split_status::ok : split_status::stopped;
}

void split_view::place_volumes()
{
    // Each volume starts where the previous ones end. Clearing the tail and moving m_tail_start to
    // the end makes read_some serve everything from the files, which build_directory needs in
    // order to read the unpatched records.
    std::uint64_t at = 0;
    for (volume& v : m_volumes) {
        v.start = at;
        at += v.size;
    }
    m_size = at;
    m_tail.clear();
    m_tail_start = m_size;
}

bool split_view::read_raw(void* into, std::size_t n, std::uint64_t at) const
{
    auto* p = static_cast<std::uint8_t*>(into);
    while (n > 0) {
        std::int64_t r = read_some(p, n, at);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
        at += static_cast<std::uint64_t>(r);
    }
    return true;
}

split_status split_view::build_directory(std::vector<placement>& headers)
{
    const std::uint64_t eocd_pos = m_size - m_tail_eocd;
    std::uint8_t end[eocd_size];
    if (!read_raw(end, sizeof end, eocd_pos)) return split_status::damaged;
    std::uint64_t cd_disk = le16(end + 6), entries = le16(end + 10), cd_size = le32(end + 12),
                  cd_offset = le32(end + 16);
    std::uint64_t z64_pos = eocd_pos;
    // The locator counts only if its signature sits just before the end record; otherwise the
    // 32-bit fields stand.
    bool locator = eocd_pos >= locator_size;
    std::uint8_t loc[locator_size];
    if (locator &&
        (!read_raw(loc, sizeof loc, eocd_pos - locator_size) || le32(loc) != sig_zip64_locator))
        locator = false;
    if (locator) {
        std::uint64_t loc_disk = le32(loc + 4);
        if (loc_disk >= m_volumes.size() || le64(loc + 8) >= m_volumes[loc_disk].size)
            return split_status::damaged;
        z64_pos = m_volumes[loc_disk].start + le64(loc + 8);
        std::uint8_t z64[zip64_eocd_size];
        if (z64_pos + zip64_eocd_size > eocd_pos - locator_size ||
            !read_raw(z64, sizeof z64, z64_pos) || le32(z64) != sig_zip64_eocd)
            return split_status::damaged;
        cd_disk = le32(z64 + 20);
        entries = le64(z64 + 32);
        cd_size = le64(z64 + 40);
        cd_offset = le64(z64 + 48);
    }
    if (cd_disk >= m_volumes.size() || cd_offset > m_volumes[cd_disk].size)
        return split_status::damaged;
    const std::uint64_t cd_start = m_volumes[cd_disk].start + cd_offset;
    // The directory must end before the ZIP64 end record, or before the end record when there is
    // none (z64_pos then equals eocd_pos).
    if (cd_start > z64_pos || cd_size > z64_pos - cd_start) return split_status::damaged;
    // Everything from the directory start to the end is held in memory, so its size is checked
    // against the entry memory bound first.
    if (m_size - cd_start > entry_memory_bound()) return split_status::no_memory;

    std::vector<std::uint8_t> tail(static_cast<std::size_t>(m_size - cd_start));
    if (!read_raw(tail.data(), tail.size(), cd_start)) return split_status::damaged;
    headers.clear();
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < entries; ++i) {
        placement where;
        std::size_t len =
            rewrite_record(tail, pos, static_cast<std::size_t>(cd_size), m_volumes, where);
        if (len == 0) return split_status::damaged;
        headers.push_back(where);
        pos += len;
    }
    if (pos != cd_size) return split_status::damaged;

    // The end records sit in the same buffer, at their distance from cd_start; e.g. cd_start 9000
    // and eocd_pos 9500 put the end record at index 500.
    std::uint8_t* e = &tail[eocd_pos - cd_start];
    store_le16(e + 4, 0);
    store_le16(e + 6, 0);
    // Entries on this disk take the total, and the disk fields become 0, as for a single disk.
    std::copy(e + 10, e + 12, e + 8);
    if (le32(e + 16) != 0xFFFFFFFF) {
        if (cd_start >= 0xFFFFFFFF) return split_status::damaged;
        store_le32(e + 16, static_cast<std::uint32_t>(cd_start));
    }
    if (locator) {
        std::uint8_t* l = &tail[eocd_pos - locator_size - cd_start];
        store_le32(l + 4, 0);
        store_le64(l + 8, z64_pos);
        store_le32(l + 16, 1);
        std::uint8_t* z = &tail[z64_pos - cd_start];
        store_le32(z + 16, 0);
        store_le32(z + 20, 0);
        std::copy(z + 32, z + 40, z + 24);
        store_le64(z + 48, cd_start);
    }
    // From here on, reads at or past cd_start see the patched records.
    m_tail = std::move(tail);
    m_tail_start = cd_start;
    return split_status::ok;
}

std::size_t split_view::misplaced_volume(const std::vector<placement>& headers) const
{
    std::size_t first = m_volumes.size();
    for (const placement& h : headers) {
        const volume& v = m_volumes[h.disk];
        std::uint8_t sig[4];
        // Read from the header's own volume file at its own offset, so the result does not depend
        // on how the volumes are placed; the lowest failing disk is returned, or the volume count
        // when none fails.
        bool there = h.offset < v.size && v.size - h.offset >= 4 &&
                     pread_all(v.fd.get(), sig, 4, h.offset) && le32(sig) == sig_local;
        if (!there) first = std::min<std::size_t>(first, h.disk);
    }
    return first;
}

std::size_t split_view::misfit_volume(std::vector<placement> headers) const
{
    // headers is taken by value, so sorting leaves the caller's order alone.
    auto absolute = [&](const placement& p) { return m_volumes[p.disk].start + p.offset; };
    std::sort(headers.begin(), headers.end(),
              [&](const placement& a, const placement& b) { return absolute(a) < absolute(b); });
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const placement& h = headers[i];
        std::uint8_t local[30];
        // An entry larger than the whole set cannot fit, and its own volume is blamed.
        if (!read_raw(local, sizeof local, absolute(h)) || h.compressed > m_size) return h.disk;
        // The data end after the 30-byte header, the name (length at 26), the extra field (length
        // at 28) and the compressed data: e.g. a header at 1000 with name 8, extra 0 and 500 bytes
        // gives 1538.
        std::uint64_t data_end =
            absolute(h) + 30 + le16(local + 26) + le16(local + 28) + h.compressed;
        std::uint64_t next = i + 1 < headers.size() ? absolute(headers[i + 1]) : m_tail_start;
        // The last entry must end where the directory starts, which is counted as being on the
        // last volume.
        std::uint64_t next_disk =
            i + 1 < headers.size() ? headers[i + 1].disk : m_volumes.size() - 1;
        std::uint64_t gap = next - data_end; // wraps when the data run past the next header
        bool fits =
            next >= data_end &&
            (gap == 0 || (h.descriptor && (gap == 12 || gap == 16 || gap == 20 || gap == 24)));
        // When it does not fit, a header on disk 2 followed by one on disk 5 blames disk 3;
        // followed by one on disk 2 or 3, it blames disk 2.
        if (fits) continue;
        // A volume between the two headers, else the one whose end the data ran over.
        return next_disk > h.disk + 1 ? h.disk + 1 : h.disk;
    }
    return m_volumes.size();
}

split_status split_view::open(const std::string& last_volume, const ask_fn& ask)
{
    m_last = last_volume;
    unique_fd last(::open(last_volume.c_str(), O_RDONLY | O_CLOEXEC));
    std::uint64_t last_size = 0;
    if (!last || !file_size(last.get(), last_size)) return split_status::missing;
    last_volume_end end;
    split_status s = read_last_end(last.get(), last_size, end);
    if (s != split_status::ok) return s;
    m_tail_eocd = end.eocd_back;

    m_volumes.clear();
    // One slot per volume, with the last volume's descriptor moved into the final slot;
    // m_questions keeps one counter per volume for the whole open.
    m_volumes.resize(end.disks + 1);
    m_questions.assign(m_volumes.size(), 0);
    m_volumes.back().fd = std::move(last);
    m_volumes.back().size = last_size;
    for (std::uint32_t d = 0; d < end.disks; ++d)
        if ((s = open_volume(d, ask)) != split_status::ok) return s;

    std::vector<placement> headers;
    for (;;) {
        // Placement is redone on each pass, since a volume asked for again may have a different
        // size.
        place_volumes();
        if ((s = build_directory(headers)) != split_status::ok) return s;
        std::size_t bad = misplaced_volume(headers);
        if (bad == m_volumes.size()) bad = misfit_volume(headers);
        if (bad == m_volumes.size()) return split_status::ok;
        // The volume holding the directory cannot be of another set; the set is damaged.
        if (bad + 1 == m_volumes.size()) return split_status::damaged;
        // The suspect volume is closed, then asked for and reopened; open_volume may ask again if
        // the new file still cannot be opened.
        m_volumes[bad].fd.reset();
        if ((s = ask_for(static_cast<std::uint32_t>(bad), ask)) != split_status::ok) return s;
        if ((s = open_volume(static_cast<std::uint32_t>(bad), ask)) != split_status::ok) return s;
    }
}

std::int64_t split_view::read_some(void* into, std::size_t n, std::uint64_t at) const
{
    if (at >= m_size || n == 0) return 0;
    if (at >= m_tail_start) {
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_size - at));
        std::copy_n(m_tail.begin() + static_cast<std::ptrdiff_t>(at - m_tail_start), count,
                    static_cast<std::uint8_t*>(into));
        return static_cast<std::int64_t>(count);
    }
    // upper_bound finds the first volume that starts after at, so the one before it holds at:
    // starts 0, 100 and 250 put at 120 in the second volume.
    auto after = std::upper_bound(m_volumes.begin(), m_volumes.end(), at,
                                  [](std::uint64_t a, const volume& v) { return a < v.start; });
    const volume& v = *(after - 1);
    // A read stops at its volume's end and at m_tail_start, so it never spans two files, or a file
    // and the rewritten tail.
    std::uint64_t limit = std::min(v.start + v.size, m_tail_start) - at;
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(n, limit));
    for (;;) {
        ssize_t r = ::pread(v.fd.get(), into, count, static_cast<off_t>(at - v.start));
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

} // namespace tarn
