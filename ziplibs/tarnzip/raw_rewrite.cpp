/*
 * Writes a new archive holding only the entries marked in keep, which needs one flag per entry.
 * rewrite_keeping gets the kept local records from kept_records and sizes the output. It copies
 * those records byte for byte in file order, noting each new offset. write_directory then copies
 * the kept central records in their old order with the offset patched. End records with the old
 * raw comment follow, and commit_rewrite is called last. kept_records_overlap is a separate check
 * that a caller runs beforehand, as delete does.
 */
#include "raw_rewrite.h"

#include "archive_change.h"
#include "byte_reader.h"
#include "end_records.h"
#include "result_codes.h"

#include <algorithm>
#include <string>

namespace tarn {

namespace {

// One kept entry's local record: its index in the directory and its absolute start and end.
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
        // upper_bound skips every start equal to this one, twins included. With starts 0, 500 and
        // 900 and the directory at 1400, the record at 500 is limited to 900 and the one at 900 to
        // 1400.
        auto next = std::upper_bound(starts.begin(), starts.end(), e.local_offset);
        std::uint64_t limit = next == starts.end() ? archive.cd_offset : *next;
        records.push_back({i, e.local_offset, std::min(local_record_end(reader, e), limit)});
    }
    std::sort(records.begin(), records.end(),
              [](const local_record& a, const local_record& b) { return a.start < b.start; });
    return records;
}

// Copies the kept central records, in their old order, each pointed at its entry's new place.
std::uint32_t write_directory(positional_reader& reader, const cd_archive& archive,
                              const std::vector<bool>& keep,
                              const std::vector<std::uint64_t>& offsets, archive_output& out)
{
    std::string record;
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        if (!keep[i]) continue;
        const cd_entry& e = archive.entries[i];
        auto view = reader.view(e.central_offset, e.central_size);
        // A central record reaching past the end of the file gives bad_archive.
        if (view.size() != e.central_size) return result::bad_archive;
        record.assign(reinterpret_cast<const char*>(view.data()), view.size());
        auto* field = reinterpret_cast<std::uint8_t*>(record.data()) + e.offset_field;
        // When the offset sits in the fixed 32-bit field, the cast cannot truncate, because kept
        // records only move toward the start. Otherwise the 64-bit slot at offset_field is
        // patched.
        if (e.offset_field == central_offset_field)
            store_le32(field, static_cast<std::uint32_t>(offsets[i]));
        else
            store_le64(field, offsets[i]);
        if (!out.write(record.data(), record.size())) return out.failure();
    }
    return result::ok;
}

} // namespace

bool kept_records_overlap(archive_change& change, const std::vector<bool>& keep)
{
    const cd_archive& archive = change.archive();
    positional_reader reader(change.fd(), archive.file_size);
    std::vector<std::uint64_t> starts;
    for (const cd_entry& e : archive.entries)
        starts.push_back(e.local_offset);
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        if (!keep[i]) continue;
        const cd_entry& e = archive.entries[i];
        // The first start equal to this one is this entry's (or a twin's, caught just below).
        auto next = std::lower_bound(starts.begin(), starts.end(), e.local_offset) + 1;
        if (next != starts.end() && *next < local_record_end(reader, e)) return true;
    }
    return false;
}

std::uint32_t rewrite_keeping(archive_change& change, const std::vector<bool>& keep)
{
    const cd_archive& archive = change.archive();
    positional_reader reader(change.fd(), archive.file_size);
    std::vector<local_record> records = kept_records(reader, archive, keep);
    // The output is sized for the old directory, the kept records, and 100 bytes plus the comment
    // for the end records.
    std::uint64_t expected = archive.cd_size + 100 + archive.raw_comment.size();
    for (const local_record& r : records)
        expected += r.end - r.start;
    if (std::uint32_t code = change.begin_rewrite(expected)) return code;

    archive_output& out = *change.output();
    std::vector<std::uint64_t> offsets(archive.entries.size());
    for (const local_record& r : records) {
        // Offsets come from the new file's position, so each entry is recorded where its copy
        // begins.
        offsets[r.entry] = out.tell();
        if (!out.copy_from(change.fd(), r.start, r.end - r.start)) return out.failure();
    }
    // The directory's size for the end records is the distance from here to the position after
    // write_directory.
    const std::uint64_t directory = out.tell();
    if (std::uint32_t code = write_directory(reader, archive, keep, offsets, out)) return code;
    std::string end =
        end_records(records.size(), directory, out.tell() - directory, archive.raw_comment);
    if (!out.write(end.data(), end.size())) return out.failure();
    // Nothing replaces the old archive until every record and the end records are written; each
    // earlier return leaves it untouched.
    return change.commit_rewrite();
}

} // namespace tarn
