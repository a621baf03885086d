/*
 * Reads a ZIP archive's end records and central directory into a cd_archive, never trusting a
 * declared length beyond what the file holds. read_end finds the end-of-central-directory record,
 * takes larger values from a ZIP64 end record when one is present, detects split sets and works
 * out the prefix of bytes before the archive. walk_records then parses the central records in
 * order, handing one reused cd_entry to a visitor. scan_archive keeps every entry, checks each
 * local header against its central record and marks entries whose byte ranges overlap, while
 * scan_directory only streams entries to the caller.
 */
#include "cdscan.h"

#include "byte_reader.h"
#include "record_layout.h"
#include "stored_name.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace tarn {

namespace {

// These are the fixed sizes of a central record and a local header. Because the comment length is
// a 16-bit field, the end record lies within eocd_size + max_comment bytes of the file's end.
constexpr std::size_t central_size = 46;
constexpr std::size_t local_size = 30;
constexpr std::size_t max_comment = 65535;

// Holds the end record's values as read, widened later from a ZIP64 record. All-ones values such
// as 0xFFFF mean the real value is elsewhere.
struct end_record
{
    std::uint64_t offset = 0; // of the EOCD
    std::uint16_t this_disk = 0;
    std::uint16_t cd_disk = 0;
    std::uint64_t entries_here = 0;
    std::uint64_t entries = 0;
    std::uint64_t cd_size = 0;
    std::uint64_t cd_offset = 0; // as stored
    std::string comment;
};

// The last EOCD signature whose comment length fits the file; one whose comment ends exactly at
// the end of the file is preferred, as bytes after the archive are rare but possible.
bool find_eocd(positional_reader& r, end_record& end)
{
    std::uint64_t size = r.size();
    if (size < eocd_size) return false;
    // Only this tail can hold the record. It stays under max_view, so one view covers it, and a
    // smaller file is read whole.
    std::uint64_t tail_len = std::min<std::uint64_t>(size, eocd_size + max_comment);
    std::uint64_t tail_start = size - tail_len;
    auto tail = r.view(tail_start, static_cast<std::size_t>(tail_len));
    if (tail.empty()) return false;
    std::optional<std::size_t> fallback;
    // The scan runs backward from the last position where a whole fixed record fits. An exact fit
    // ends the search; otherwise the signature nearest the end whose comment fits is kept.
    // Example: a record with comment length 5 at tail.size() - eocd_size - 5 is an exact fit.
    for (std::size_t i = tail.size() - eocd_size + 1; i-- > 0;) {
        if (le32(tail.data() + i) != sig_eocd) continue;
        std::size_t comment_len = le16(tail.data() + i + 20);
        if (i + eocd_size + comment_len == tail.size()) {
            fallback = i;
            break;
        }
        if (!fallback && i + eocd_size + comment_len <= tail.size()) fallback = i;
    }
    if (!fallback) return false;
    const std::uint8_t* p = tail.data() + *fallback;
    end.offset = tail_start + *fallback;
    end.this_disk = le16(p + 4);
    end.cd_disk = le16(p + 6);
    // These 16- and 32-bit values stand unless a ZIP64 record replaces them.
    end.entries_here = le16(p + 8);
    end.entries = le16(p + 10);
    end.cd_size = le32(p + 12);
    end.cd_offset = le32(p + 16);
    end.comment.assign(reinterpret_cast<const char*>(p + 22), le16(p + 20));
    return true;
}

enum class z64 { absent, ok, bad };

// Reads the ZIP64 end record through its locator. Returns its absolute position in z64_pos,
// which (like the EOCD) is where the central directory must end.
z64 read_zip64_end(positional_reader& r, end_record& end, std::uint64_t& z64_pos, bool& split)
{
    // If there is no room for a locator before the EOCD, there can be no ZIP64 record.
    if (end.offset < locator_size) return z64::absent;
    auto loc = r.view(end.offset - locator_size, locator_size);
    if (loc.empty() || le32(loc.data()) != sig_zip64_locator) return z64::absent;
    std::uint64_t stored = le64(loc.data() + 8);
    // A locator naming more than one disk, or a disk other than 0, marks a split set even when the
    // record itself is found.
    const bool split_locator = le32(loc.data() + 16) > 1 || le32(loc.data() + 4) != 0;

    // The record sits right before the locator unless it carries extensible data; with a stub
    // before the archive the stored offset is off by the stub's size.
    std::uint64_t candidates[2] = {stored, end.offset - locator_size - zip64_eocd_size};
    // A candidate beyond the EOCD is skipped. This also drops the computed candidate when its
    // subtraction wraps in a very small file.
    for (std::uint64_t pos : candidates) {
        if (pos > end.offset) continue;
        auto rec = r.view(pos, zip64_eocd_size);
        if (rec.empty() || le32(rec.data()) != sig_zip64_eocd) continue;
        const std::uint8_t* p = rec.data();
        // Disk numbers are 32-bit here and clamped into end_record's 16-bit fields; any nonzero
        // value still marks a split in read_end.
        end.this_disk = static_cast<std::uint16_t>(std::min<std::uint32_t>(le32(p + 16), 0xFFFF));
        end.cd_disk = static_cast<std::uint16_t>(std::min<std::uint32_t>(le32(p + 20), 0xFFFF));
        end.entries_here = le64(p + 24);
        end.entries = le64(p + 32);
        end.cd_size = le64(p + 40);
        end.cd_offset = le64(p + 48);
        // The central directory must end where the ZIP64 record starts, not at the EOCD.
        z64_pos = pos;
        if (split_locator) split = true;
        return z64::ok;
    }
    // The four bytes may only belong to the last central record (a name holding them): with no
    // ZIP64 record behind them, that matters only when the end record's values are saturated.
    const bool saturated = end.this_disk == 0xFFFF || end.cd_disk == 0xFFFF ||
                           end.entries == 0xFFFF || end.entries_here == 0xFFFF ||
                           end.cd_size == 0xFFFFFFFF || end.cd_offset == 0xFFFFFFFF;
    return saturated ? z64::bad : z64::absent;
}

// with_text: also fill the name and comment (a pass that only checks the records skips them).
bool read_central_record(positional_reader& r, std::uint64_t pos, std::uint64_t cd_end,
                         std::uint64_t prefix, bool with_text, cd_entry& e, std::uint64_t& next)
{
    // Each record must lie wholly inside the directory, so a corrupt length cannot pull bytes from
    // the end records.
    if (pos + central_size > cd_end) return false;
    auto fixed = r.view(pos, central_size);
    if (fixed.empty() || le32(fixed.data()) != sig_central) return false;
    const std::uint8_t* p = fixed.data();
    e.version_made_by = le16(p + 4);
    e.flags = le16(p + 8);
    e.method = le16(p + 10);
    e.dos_time = le16(p + 12);
    e.dos_date = le16(p + 14);
    e.crc = le32(p + 16);
    std::uint32_t csize = le32(p + 20);
    std::uint32_t usize = le32(p + 24);
    std::size_t name_len = le16(p + 28);
    std::size_t extra_len = le16(p + 30);
    std::size_t comment_len = le16(p + 32);
    std::uint16_t disk = le16(p + 34);
    e.external_attributes = le32(p + 38);
    std::uint32_t offset = le32(p + central_offset_field);

    std::size_t var_len = name_len + extra_len + comment_len;
    // The name, extra and comment lengths sum to at most 3 × 65535 bytes, which stays under
    // max_view.
    if (pos + central_size + var_len > cd_end) return false;
    auto var = r.view(pos + central_size, var_len);
    if (var.size() != var_len) return false;
    auto raw_name = var.subspan(0, name_len);
    auto extra = var.subspan(name_len, extra_len);
    if (with_text) {
        e.raw_name.assign(reinterpret_cast<const char*>(raw_name.data()), name_len);
        e.raw_comment.assign(reinterpret_cast<const char*>(var.data() + name_len + extra_len),
                             comment_len);
    }

    // Tells the extra-field parser which fixed fields are saturated; a parsed value replaces the
    // stored one only when the parser found it.
    zip64_needs needs{usize == 0xFFFFFFFF, csize == 0xFFFFFFFF, offset == 0xFFFFFFFF,
                      disk == 0xFFFF};
    extra_values x = parse_extra_fields(extra, needs, raw_name);
    e.size = x.size.value_or(usize);
    e.compressed_size = x.compressed_size.value_or(csize);
    std::uint64_t stored_offset = x.offset.value_or(offset);
    e.disk = x.disk.value_or(disk);
    e.timestamp_mtime = x.timestamp_mtime;
    e.ntfs_mtime = x.ntfs_mtime;
    // AES details count only for method 99 with an AES extra field.
    e.aes = e.method == 99 && x.aes;
    e.aes_version = x.aes_version;
    e.aes_method = x.aes_method;
    e.aes_strength = x.aes_strength;
    if (with_text) {
        entry_name decoded =
            decode_entry_name(e.raw_name, e.flags, x.unicode_path, e.version_made_by);
        e.name = std::move(decoded.name);
        e.name_escaped = decoded.escaped;
    }

    // Stored offsets are relative to the archive's start, and adding the prefix makes them
    // absolute. A sum that would overflow rejects the record.
    if (stored_offset > UINT64_MAX - prefix) return false;
    e.local_offset = stored_offset + prefix;
    e.central_offset = pos;
    e.central_size = static_cast<std::uint32_t>(central_size + var_len);
    // The position is relative to the record's start: inside the ZIP64 extra field, after the
    // fixed part and the name, when the offset came from there, and otherwise the fixed offset
    // field.
    e.offset_field = static_cast<std::uint32_t>(
        x.offset ? central_size + name_len + x.offset_position : central_offset_field);
    next = pos + central_size + var_len;
    return true;
}

constexpr std::uint16_t flag_data_descriptor = 0x0008;

bool local_header_agrees(std::span<const std::uint8_t> whole, const cd_entry& e)
{
    const std::uint8_t* h = whole.data();
    std::size_t name_len = le16(h + 26);
    std::size_t extra_len = le16(h + 28);
    if (whole.size() < local_size + name_len + extra_len) return false;
    auto name = whole.subspan(local_size, name_len);
    if (le16(h + 8) != e.method ||
        std::string_view(reinterpret_cast<const char*>(name.data()), name.size()) != e.raw_name)
        return false;
    // With a data descriptor, only the method and name are compared.
    if (le16(h + 6) & flag_data_descriptor) return true; // CRC and sizes follow the data
    std::uint32_t csize = le32(h + 18);
    std::uint32_t usize = le32(h + 22);
    zip64_needs needs{usize == 0xFFFFFFFF, csize == 0xFFFFFFFF, false, false};
    extra_values x =
        parse_extra_fields(whole.subspan(local_size + name_len, extra_len), needs, name);
    // Otherwise the CRC and both sizes must match the central record, with saturated sizes taken
    // from the local ZIP64 field.
    return le32(h + 14) == e.crc && x.size.value_or(usize) == e.size &&
           x.compressed_size.value_or(csize) == e.compressed_size;
}

void read_local_header(positional_reader& r, std::uint64_t data_limit, cd_entry& e)
{
    auto h = r.view(e.local_offset, local_size);
    if (h.empty() || le32(h.data()) != sig_local) return;
    // The local name and extra lengths can differ from the central ones, so the data offset is
    // computed from the local header.
    std::size_t variable = le16(h.data() + 26) + le16(h.data() + 28);
    std::uint64_t data = e.local_offset + local_size + variable;
    // The data must start and end no later than data_limit, the start of the central directory;
    // otherwise the entry is left unmarked.
    if (data > data_limit || e.compressed_size > data_limit - data) return;
    e.data_offset = data;
    e.local_ok = true;
    // The second view covers the whole header; at most 30 + 2 × 65535 bytes, which is within
    // max_view.
    e.local_agrees = local_header_agrees(r.view(e.local_offset, local_size + variable), e);
}

// Marks every entry whose [local header, end of data) range shares bytes with another's.
void mark_overlaps(std::vector<cd_entry>& entries)
{
    // Only entries whose local header was accepted have a known range.
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].local_ok) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].local_offset < entries[b].local_offset;
    });
    // reach is the furthest end seen so far and reach_owner the entry that holds it. Example: A
    // [0,100), B [50,80) and C [90,120) in offset order: B starts before 100 and marks A and B,
    // then C starts at 90 and marks C and A.
    std::uint64_t reach = 0;
    std::size_t reach_owner = 0;
    bool any = false;
    for (std::size_t i : order) {
        cd_entry& e = entries[i];
        std::uint64_t end = e.data_offset + e.compressed_size;
        if (any && e.local_offset < reach) {
            e.overlaps = true;
            entries[reach_owner].overlaps = true;
        }
        if (!any || end > reach) {
            reach = end;
            reach_owner = i;
        }
        any = true;
    }
}

// Fills the end records of out and finds where the central directory ends.
scan_status read_end(positional_reader& r, cd_archive& out, std::uint64_t& cd_end)
{
    end_record end;
    if (!find_eocd(r, end)) return r.failed() ? scan_status::read_error : scan_status::not_zip;
    out.eocd_offset = end.offset;
    out.raw_comment = end.comment;

    // The directory must end here unless a ZIP64 record moves cd_end back.
    cd_end = end.offset;
    switch (read_zip64_end(r, end, cd_end, out.split)) {
    case z64::ok:
        out.zip64 = true;
        break;
    case z64::bad:
        return scan_status::not_zip;
    case z64::absent:
        break; // the 16/32-bit values are then the real ones
    }
    // Any disk number, or a per-disk count differing from the total, means a split set, which this
    // scan does not walk.
    if (end.this_disk != 0 || end.cd_disk != 0 || end.entries_here != end.entries) out.split = true;
    if (out.split) return scan_status::split;

    // The directory must fit before cd_end. The prefix is how far its real start lies past the
    // stored one. Example: cd_end 1000, cd_size 200 and stored offset 700 give prefix 100 and
    // cd_offset 800.
    if (end.cd_size > cd_end || end.cd_offset > cd_end - end.cd_size) return scan_status::not_zip;
    out.prefix = cd_end - end.cd_size - end.cd_offset;
    out.cd_offset = end.cd_offset + out.prefix;
    out.cd_size = end.cd_size;
    out.entry_count = end.entries;
    return scan_status::ok;
}

// Reads every central record into one reused entry and hands it to visit (when given).
scan_status walk_records(positional_reader& r, const cd_archive& archive, std::uint64_t cd_end,
                         const std::function<bool(cd_entry&)>& visit)
{
    // One entry is reused for every record, and its text fields are filled only when there is a
    // visitor.
    cd_entry e;
    std::uint64_t pos = archive.cd_offset;
    std::uint64_t seen = 0;
    while (pos < cd_end) {
        std::uint64_t next = 0;
        if (!read_central_record(r, pos, cd_end, archive.prefix, bool(visit), e, next))
            return r.failed() ? scan_status::read_error : scan_status::not_zip;
        // A record on another disk means the archive is a split set.
        if (e.disk != 0) return scan_status::split;
        ++seen;
        // A visitor returning false ends the walk early and counts as success.
        if (visit && !visit(e)) return scan_status::ok;
        pos = next;
    }
    // A complete walk must find exactly the declared number of records; any other count makes the
    // file not a zip.
    return seen == archive.entry_count ? scan_status::ok : scan_status::not_zip;
}

// What both scans begin with: a fresh result, the file's size, the end records.
scan_status start_scan(archive_file file, cd_archive& out, positional_reader& r,
                       std::uint64_t& cd_end)
{
    // The result is reset so that nothing from an earlier scan remains on any failure path.
    out = cd_archive{};
    if (!file.size(out.file_size)) return scan_status::read_error;
    // The reader is rebuilt with the real size; the one passed in was made with size 0.
    r = positional_reader(file, out.file_size);
    return read_end(r, out, cd_end);
}

} // namespace

scan_status scan_archive(archive_file file, cd_archive& out)
{
    positional_reader r(file, 0);
    std::uint64_t cd_end = 0;
    scan_status s = start_scan(file, out, r, cd_end);
    if (s != scan_status::ok) return s;
    s = walk_records(r, out, cd_end, [&](cd_entry& e) {
        // The entry is moved out and then reset, because walk_records reuses it for the next
        // record.
        out.entries.push_back(std::move(e));
        e = cd_entry{};
        return true;
    });
    if (s != scan_status::ok) return s;

    for (cd_entry& e : out.entries)
        read_local_header(r, out.cd_offset, e);
    // Only an I/O error fails the scan; a bad local header just leaves that entry unmarked.
    if (r.failed()) return scan_status::read_error;
    mark_overlaps(out.entries);
    return scan_status::ok;
}

scan_status scan_directory(archive_file file, cd_archive& out,
                           const std::function<bool(const cd_entry&)>& visit)
{
    positional_reader r(file, 0);
    std::uint64_t cd_end = 0;
    scan_status s = start_scan(file, out, r, cd_end);
    if (s != scan_status::ok) return s;
    // With no visitor the records are only checked, and names and comments are skipped.
    if (!visit) return walk_records(r, out, cd_end, nullptr);
    // Wrapping the visitor makes the callback non-empty, so names and comments are decoded for it.
    return walk_records(r, out, cd_end, [&](cd_entry& e) { return visit(e); });
}

} // namespace tarn
