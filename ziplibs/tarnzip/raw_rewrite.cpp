#include "raw_rewrite.h"

#include "archive_change.h"
#include "byte_reader.h"
#include "end_records.h"
#include "extra_fields.h"
#include "result_codes.h"

#include <algorithm>
#include <string>

namespace tarn {

namespace {

constexpr std::uint32_t sig_central = 0x02014b50;
constexpr std::size_t central_fixed = 46;
constexpr std::uint32_t no_room32 = 0xFFFFFFFF; // the value lives in the ZIP64 extra field

struct local_record
{
    std::size_t entry;
    std::uint64_t start; // absolute
    std::uint64_t end;
};

// The kept entries' local records in file order. A record ends where the next one (kept or
// not) begins at the latest, so a descriptor flag without its descriptor cannot make records
// overlap and the new offsets never exceed the old ones.
std::vector<local_record> kept_records(positional_reader& reader, const cd_archive& archive,
                                       const std::vector<bool>& keep)
{
    std::vector<std::uint64_t> starts;
    for (const cd_entry& e : archive.entries)
        starts.push_back(e.local_offset);
    std::sort(starts.begin(), starts.end());
    std::vector<local_record> records;
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        if (!keep[i]) continue;
        const cd_entry& e = archive.entries[i];
        auto next = std::upper_bound(starts.begin(), starts.end(), e.local_offset);
        std::uint64_t limit = next == starts.end() ? archive.cd_offset : *next;
        records.push_back({i, e.local_offset, std::min(local_record_end(reader, e), limit)});
    }
    std::sort(records.begin(), records.end(),
              [](const local_record& a, const local_record& b) { return a.start < b.start; });
    return records;
}

// Points a copied central record at its entry's new place: in the header field, or in the
// ZIP64 extra field when the header holds its mark there. false when that field is missing.
bool move_offset(std::string& record, std::uint64_t offset, std::size_t name_size,
                 std::size_t extra_size)
{
    auto* p = reinterpret_cast<std::uint8_t*>(record.data());
    if (le32(p + 42) != no_room32) {
        if (offset >= no_room32) return false;
        store_le32(p + 42, static_cast<std::uint32_t>(offset));
        return true;
    }
    // In the ZIP64 field, the offset follows the sizes the header could not hold.
    std::size_t at = (le32(p + 24) == no_room32 ? 8 : 0) + (le32(p + 20) == no_room32 ? 8 : 0);
    std::uint8_t* extra = p + central_fixed + name_size;
    for (std::size_t pos = 0; pos + 4 <= extra_size;) {
        std::uint16_t id = le16(extra + pos), size = le16(extra + pos + 2);
        if (pos + 4 + size > extra_size) return false;
        if (id == extra_zip64) {
            if (at + 8 > size) return false;
            store_le64(extra + pos + 4 + at, offset);
            return true;
        }
        pos += 4 + size;
    }
    return false;
}

// Writes the kept central records, in their old order, with their new offsets.
std::uint32_t write_directory(positional_reader& reader, const cd_archive& archive,
                              const std::vector<bool>& keep,
                              const std::vector<std::uint64_t>& offsets, archive_output& out)
{
    std::uint64_t pos = archive.cd_offset;
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        auto head = reader.view(pos, central_fixed);
        if (head.empty() || le32(head.data()) != sig_central) return result::bad_archive;
        std::size_t name_size = le16(head.data() + 28), extra_size = le16(head.data() + 30);
        std::size_t size = central_fixed + name_size + extra_size + le16(head.data() + 32);
        if (keep[i]) {
            auto whole = reader.view(pos, size);
            if (whole.empty()) return result::bad_archive;
            std::string record(reinterpret_cast<const char*>(whole.data()), whole.size());
            if (record.compare(central_fixed, name_size, archive.entries[i].raw_name) != 0 ||
                !move_offset(record, offsets[i], name_size, extra_size))
                return result::bad_archive;
            if (!out.write(record.data(), record.size())) return out.failure();
        }
        pos += size;
    }
    return result::ok;
}

} // namespace

std::uint32_t rewrite_keeping(archive_change& change, const std::vector<bool>& keep)
{
    const cd_archive& archive = change.archive();
    positional_reader reader(change.fd(), archive.file_size);
    std::vector<local_record> records = kept_records(reader, archive, keep);
    std::uint64_t expected = archive.cd_size + 100 + archive.raw_comment.size();
    for (const local_record& r : records)
        expected += r.end - r.start;
    if (std::uint32_t code = change.begin_rewrite(expected)) return code;

    archive_output& out = *change.output();
    std::vector<std::uint64_t> offsets(archive.entries.size());
    for (const local_record& r : records) {
        offsets[r.entry] = out.tell();
        if (!out.copy_from(change.fd(), r.start, r.end - r.start)) return out.failure();
    }
    const std::uint64_t directory = out.tell();
    if (std::uint32_t code = write_directory(reader, archive, keep, offsets, out)) return code;
    std::string end =
        end_records(records.size(), directory, out.tell() - directory, archive.raw_comment);
    if (!out.write(end.data(), end.size())) return out.failure();
    return change.commit_rewrite();
}

} // namespace tarn
