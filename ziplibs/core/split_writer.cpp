/*
 * Rewrites a scanned ordinary archive as a split set in three passes over the source descriptor,
 * all through one volume_sink. write_entries copies everything before the central directory, keeps
 * each local header inside one volume, and records the disk and offset where each header landed.
 * write_directory patches every central record with those places. write_end_records patches the
 * end records with the directory's start, its record count on the last disk and the last disk's
 * number. Each full volume gets its numbered name as the sink moves on; only finish gives the last
 * one the archive's name, and the sink's destructor removes the rest after any earlier return.
 */
#include "split_writer.h"

#include "archive_output.h"
#include "byte_reader.h"
#include "file_io.h"
#include "result_codes.h"
#include "unique_fd.h"
#include "volume_names.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <sys/stat.h>

namespace tarn {

namespace {

constexpr std::uint32_t split_mark = 0x08074b50;
constexpr std::uint32_t sig_zip64_eocd = 0x06064b50;
constexpr std::size_t locator_size = 20;
// The bytes from the end of the central directory to the end of the source (zip64 end record,
// locator, end record and comment) are read into memory only when they are at most this many (1
// MiB).
constexpr std::uint64_t end_records_bound = 1u << 20;

// The volumes being written, one after another; the current one under a temporary name.
class volume_sink
{
public:
    // The settings are kept by reference, so the split_settings passed in must outlive the sink.
    explicit volume_sink(const split_settings& settings) : m_settings(settings) {}
    // After a successful finish, both the temporary name and the list of written volumes are
    // empty, so abandon removes nothing; after any other return it removes the partial set.
    ~volume_sink() { abandon(); }

    // Opens disk 0 and writes the 4-byte split mark as its first bytes; the mark counts against
    // the first volume's room.
    std::uint32_t begin()
    {
        std::uint32_t code = open_volume();
        if (code != result::ok) return code;
        std::uint8_t mark[4];
        store_le32(mark, split_mark);
        return write(mark, sizeof mark);
    }

    // Bytes that must not straddle two volumes: a new volume is started when the current one
    // cannot hold them (a volume holding nothing yet takes them whatever their size).
    std::uint32_t keep_together(std::uint64_t n)
    {
        // The min keeps the remaining room from wrapping below zero. Example: with room 1000 and
        // position 990, 20 bytes do not fit in the 10 left, so the next volume is started. At
        // position 0 the bytes are accepted whatever their size.
        if (m_position == 0 || n <= m_room - std::min(m_room, m_position)) return result::ok;
        return next_volume();
    }

    std::uint32_t write(const std::uint8_t* data, std::size_t n)
    {
        // Writes in chunks that fill the current volume exactly. Example: with room 100, position
        // 95 and 12 bytes, 5 bytes go here and 7 go to the next volume, which make_room opens on
        // the following pass.
        while (n > 0) {
            if (std::uint32_t code = make_room(); code != result::ok) return code;
            std::size_t k =
                static_cast<std::size_t>(std::min<std::uint64_t>(n, m_room - m_position));
            if (!pwrite_all(m_fd.get(), data, k, m_position)) return write_error_code(errno);
            data += k;
            n -= k;
            m_position += k;
        }
        return result::ok;
    }

    // Same chunking as write, but the bytes come from the source descriptor at `at`, which
    // advances with each chunk.
    std::uint32_t copy(int from, std::uint64_t at, std::uint64_t n)
    {
        while (n > 0) {
            if (std::uint32_t code = make_room(); code != result::ok) return code;
            std::uint64_t k = std::min(n, m_room - m_position);
            if (!copy_range(from, at, m_fd.get(), m_position, k)) return write_error_code(errno);
            at += k;
            n -= k;
            m_position += k;
        }
        return result::ok;
    }

    std::uint32_t disk() const { return m_disk; }
    std::uint64_t offset() const { return m_position; }

    // The last volume is flushed before it takes the archive's name. A rename failure is reported
    // as no_access, without the errno being mapped.
    std::uint32_t finish()
    {
        if (::fsync(m_fd.get()) != 0) return write_error_code(errno);
        if (::rename(m_temp.c_str(), m_settings.archive.c_str()) != 0) return result::no_access;
        m_temp.clear();
        m_fd.reset();
        m_written.clear();
        sync_folder(folder_of(m_settings.archive));
        return result::ok;
    }

private:
    // Device and inode are taken at rename time so abandon can tell whether the file now under
    // that name is still the one this run wrote.
    struct written
    {
        std::string path;
        dev_t device;
        ino_t inode;
    };

    // A new volume is started only when the current one is exactly full (position equal to room).
    std::uint32_t make_room() { return m_position < m_room ? result::ok : next_volume(); }

    // Asks settings.room once for the current disk; 0 means no room is left. create_side_file
    // stores the temporary name it chose in m_temp, which abandon and the renames use.
    std::uint32_t open_volume()
    {
        m_room = m_settings.room(m_disk);
        if (m_room == 0) return result::disk_full;
        m_fd = create_side_file(folder_of(m_settings.archive), m_settings.archive, m_temp);
        if (!m_fd) return write_error_code(errno);
        m_position = 0;
        return result::ok;
    }

    // Fetches the finished volume's identity before renaming it to its numbered name. Then the
    // disk count advances, and next_disk receives m_disk + 1. Example: after the first volume,
    // m_disk is 1 and next_disk gets 2 for name.z02. Disk numbers go into 16-bit fields of the
    // central records, so reaching 0xFFFF stops the run.
    std::uint32_t next_volume()
    {
        std::string name = volume_name(m_settings.archive, m_disk);
        struct stat st
        {
        };
        if (::fsync(m_fd.get()) != 0 || ::fstat(m_fd.get(), &st) != 0)
            return write_error_code(errno);
        if (::rename(m_temp.c_str(), name.c_str()) != 0) return result::no_access;
        m_temp.clear();
        m_fd.reset();
        m_written.push_back({name, st.st_dev, st.st_ino});
        sync_folder(folder_of(name));
        ++m_disk;
        if (m_disk >= 0xFFFF) return result::no_access;
        if (m_settings.next_disk && !m_settings.next_disk(m_disk + 1)) return result::aborted;
        return open_volume();
    }

    // Removes what this run wrote and can still reach: a volume is only removed while the
    // file under its name is still the one written (the disk may have been changed).
    void abandon()
    {
        // The temporary file is always this run's own, so it is unlinked without checking; each
        // renamed volume is unlinked only if stat still shows the recorded device and inode.
        if (!m_temp.empty()) ::unlink(m_temp.c_str());
        m_temp.clear();
        for (const written& w : m_written) {
            struct stat st
            {
            };
            if (::stat(w.path.c_str(), &st) == 0 && st.st_dev == w.device && st.st_ino == w.inode)
                ::unlink(w.path.c_str());
        }
        m_written.clear();
    }

    const split_settings& m_settings;
    unique_fd m_fd;
    std::string m_temp;
    std::uint32_t m_disk = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_room = 0;
    std::vector<written> m_written;
};

// out is resized to n first; n == 0 succeeds with an empty vector without reading.
bool read_bytes(int fd, std::uint64_t at, std::uint64_t n, std::vector<std::uint8_t>& out)
{
    out.resize(static_cast<std::size_t>(n));
    return n == 0 || pread_all(fd, out.data(), out.size(), at);
}

// Where the rewritten central directory starts, and how many of its records sit on the disk that
// holds the last one; write_end_records needs both.
struct directory_place
{
    std::uint32_t disk = 0;
    std::uint64_t offset = 0;
    std::uint64_t records_on_last = 0; // records on the disk the last one went to
    std::uint32_t last_disk = 0;
};

// Entry indexes are sorted by local offset so the source is read strictly forward. The bytes
// between one header's end and the next header (entry data, descriptors) may straddle volumes;
// each header [local_offset, data_offset) is kept together. Example: headers at 0 (data at 40) and
// 1000 (data at 1050) give copies of 0 bytes, a 40-byte header, 960 free bytes, then a 50-byte
// header. An unread local header, an overlapping entry or data placed before its header returns
// bad_archive.
std::uint32_t write_entries(int source, const cd_archive& a, volume_sink& out,
                            std::vector<std::pair<std::uint32_t, std::uint64_t>>& where)
{
    std::vector<std::size_t> order(a.entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return a.entries[x].local_offset < a.entries[y].local_offset;
    });
    where.resize(a.entries.size());
    std::uint64_t pos = 0;
    for (std::size_t i : order) {
        const cd_entry& e = a.entries[i];
        if (!e.local_ok || e.local_offset < pos || e.data_offset < e.local_offset)
            return result::bad_archive;
        if (std::uint32_t code = out.copy(source, pos, e.local_offset - pos)) return code;
        std::uint64_t header = e.data_offset - e.local_offset;
        if (std::uint32_t code = out.keep_together(header)) return code;
        where[i] = {out.disk(), out.offset()};
        if (std::uint32_t code = out.copy(source, e.local_offset, header)) return code;
        pos = e.data_offset;
    }
    // Copies the last entry's data and anything else up to the central directory.
    if (a.cd_offset < pos) return result::bad_archive;
    return out.copy(source, pos, a.cd_offset - pos);
}

// Records are written in entry index order, each read back from the source. place starts at the
// current position so that an archive with no entries still has a directory start; for the first
// record, it is taken again after keep_together so it names where that record actually lands.
std::uint32_t write_directory(int source, const cd_archive& a, volume_sink& out,
                              const std::vector<std::pair<std::uint32_t, std::uint64_t>>& where,
                              directory_place& place)
{
    place.disk = out.disk();
    place.offset = out.offset();
    place.last_disk = out.disk();
    std::vector<std::uint8_t> record;
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const cd_entry& e = a.entries[i];
        // 46 bytes is the fixed part of a central record. The local offset field is 4 bytes when
        // it is the record's own field (central_offset_field) and 8 bytes otherwise, and it must
        // lie inside the record.
        if (!read_bytes(source, e.central_offset, e.central_size, record) || record.size() < 46 ||
            e.offset_field + (e.offset_field == central_offset_field ? 4u : 8u) > record.size())
            return result::bad_archive;
        auto [disk, offset] = where[i];
        store_le16(&record[34], static_cast<std::uint16_t>(disk));
        if (e.offset_field == central_offset_field)
            store_le32(&record[e.offset_field], static_cast<std::uint32_t>(offset));
        else
            store_le64(&record[e.offset_field], offset);
        if (std::uint32_t code = out.keep_together(record.size())) return code;
        if (i == 0) place.disk = out.disk(), place.offset = out.offset();
        // The count restarts whenever a record lands on a new disk, so it ends as the number of
        // records on the directory's last disk.
        if (out.disk() != place.last_disk) place.records_on_last = 0;
        place.last_disk = out.disk();
        ++place.records_on_last;
        if (std::uint32_t code = out.write(record.data(), record.size())) return code;
    }
    return result::ok;
}

// All end records must fit in the last volume, so keep_together is given their whole size. If that
// starts a new disk, no central records are on it and the count becomes 0.
std::uint32_t write_end_records(int source, const cd_archive& a, volume_sink& out,
                                directory_place place)
{
    std::uint64_t start = a.cd_offset + a.cd_size;
    if (a.eocd_offset < start || a.file_size - start > end_records_bound)
        return result::bad_archive;
    std::vector<std::uint8_t> end;
    if (!read_bytes(source, start, a.file_size - start, end)) return result::bad_archive;
    std::size_t eocd = static_cast<std::size_t>(a.eocd_offset - start);
    // 22 bytes is the fixed size of the end record, which must fit inside what was read.
    if (eocd + 22 > end.size()) return result::bad_archive;
    if (std::uint32_t code = out.keep_together(end.size())) return code;
    const std::uint32_t last = out.disk();
    if (last != place.last_disk) place.records_on_last = 0;

    if (a.zip64) {
        // The zip64 end record must start the block, and the 20-byte locator must sit right before
        // the end record with at least 56 bytes ahead of it. Fields 16, 20, 24 and 48 are set to
        // this disk, the directory's first disk, the records on this disk and the directory's
        // offset. The locator gets the zip64 record's disk, its offset (the current offset, where
        // the block is about to be written) and the disk count, last + 1.
        if (eocd < 56 + locator_size || le32(end.data()) != sig_zip64_eocd)
            return result::bad_archive;
        store_le32(&end[16], last);
        store_le32(&end[20], place.disk);
        store_le64(&end[24], place.records_on_last);
        store_le64(&end[48], place.offset);
        std::uint8_t* loc = &end[eocd - locator_size];
        store_le32(loc + 4, last);
        store_le64(loc + 8, out.offset());
        store_le32(loc + 16, last + 1);
    }
    std::uint8_t* e = &end[eocd];
    // The 16-bit disk fields are capped at 0xFFFF. The record count and directory offset are
    // rewritten only when they do not already hold the all-ones value that defers to the zip64
    // record. An offset that needs 32 bits without that deferral gives bad_archive.
    store_le16(e + 4, static_cast<std::uint16_t>(std::min<std::uint32_t>(last, 0xFFFF)));
    store_le16(e + 6, static_cast<std::uint16_t>(std::min<std::uint32_t>(place.disk, 0xFFFF)));
    if (le16(e + 8) != 0xFFFF)
        store_le16(e + 8, static_cast<std::uint16_t>(
                              std::min<std::uint64_t>(place.records_on_last, 0xFFFF)));
    if (le32(e + 16) != 0xFFFFFFFF) {
        if (place.offset >= 0xFFFFFFFF) return result::bad_archive;
        store_le32(e + 16, static_cast<std::uint32_t>(place.offset));
    }
    return out.write(end.data(), end.size());
}

} // namespace

// Each step runs only after the previous one succeeded, and the first failing code is returned; on
// any failure, out's destructor removes the partial set.
std::uint32_t write_split_set(int source, const cd_archive& archive, const split_settings& settings)
{
    volume_sink out(settings);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> where;
    directory_place place;
    std::uint32_t code = out.begin();
    if (code == result::ok) code = write_entries(source, archive, out, where);
    if (code == result::ok) code = write_directory(source, archive, out, where, place);
    if (code == result::ok) code = write_end_records(source, archive, out, place);
    if (code == result::ok) code = out.finish();
    return code;
}

} // namespace tarn
