// Fix (-F, -FF): the entries found by their local headers become a new archive that replaces the
// damaged one; their data are copied raw. Every entry found and not taken is reported (skip
// reason 6) and makes the result 40.
#include "archive_change.h"
#include "byte_reader.h"
#include "extra_fields.h"
#include "operations.h"
#include "repair_scan.h"
#include "result_codes.h"
#include "salvaged_source.h"
#include "stored_name.h"

#include <memory>
#include <tarn.h>

namespace tarn {

namespace {

// libzip writes these itself (or refuses them) from what the entry is now.
bool written_by_libzip(std::uint16_t id)
{
    return id == extra_zip64 || id == extra_unicode_path || id == 0x6375 || id == extra_aes;
}

// Copies the blocks of a raw extra area to the new entry; a damaged tail is left out.
void copy_extra_fields(zip_t* za, zip_uint64_t i, const std::string& raw, zip_flags_t where)
{
    auto* p = reinterpret_cast<const std::uint8_t*>(raw.data());
    for (std::size_t at = 0; at + 4 <= raw.size();) {
        std::uint16_t id = le16(p + at);
        std::size_t len = le16(p + at + 2);
        if (at + 4 + len > raw.size()) break;
        // A block libzip refuses is left out; the entry is still worth more than its extra.
        if (!written_by_libzip(id))
            zip_file_extra_field_set(za, i, id, ZIP_EXTRA_FIELD_NEW, p + at + 4,
                                     static_cast<zip_uint16_t>(len), where);
        at += 4 + len;
    }
}

bool describe(zip_t* za, zip_uint64_t i, const salvaged_entry& e)
{
    bool ok = zip_file_set_dostime(za, i, e.dos_time, e.dos_date, 0) == 0;
    if (e.method == 0) ok = ok && zip_set_file_compression(za, i, ZIP_CM_STORE, 0) == 0;
    copy_extra_fields(za, i, e.local_extra, ZIP_FL_LOCAL);
    copy_extra_fields(za, i, e.has_central ? e.central_extra : e.local_extra, ZIP_FL_CENTRAL);
    if (e.has_central) {
        ok = ok && zip_file_set_external_attributes(
                       za, i, 0, static_cast<zip_uint8_t>(e.version_made_by >> 8),
                       e.external_attributes) == 0;
        if (!e.raw_comment.empty())
            ok =
                ok && zip_file_set_comment(za, i, e.raw_comment.data(),
                                           static_cast<zip_uint16_t>(e.raw_comment.size()), 0) == 0;
    }
    return ok;
}

// Adds a salvaged entry under its stored name, unchanged. libzip flags a name UTF-8 whenever its
// bytes read as UTF-8, code page 437 bytes or an overlong form included: it refuses those as code
// page 437, and the entry then takes the flag it will be written with, so that it is announced
// as the repaired archive lists it.
zip_int64_t add_salvaged(zip_t* za, salvaged_entry& e, zip_source_t* src)
{
    const std::string stored = stored_name(e);
    if (!stored_as_utf8(e)) {
        const zip_int64_t index = zip_file_add(za, stored.c_str(), src, ZIP_FL_ENC_CP437);
        if (index >= 0 || zip_error_code_zip(zip_get_error(za)) != ZIP_ER_INVAL) return index;
        zip_error_clear(za);
        e.flags |= flag_utf8;
    }
    return zip_file_add(za, stored.c_str(), src, ZIP_FL_ENC_UTF_8);
}

} // namespace

std::uint32_t run_fix(const zip_options& options, emitter& emit)
{
    archive_change change;
    if (std::uint32_t code = change.open(options.archive, false, options.temp_folder, false))
        return code;
    if (change.is_new()) return result::bad_archive;
    repair_mode mode =
        options.operation == zip_operation::fix_thorough ? repair_mode::scan : repair_mode::chain;
    repair_findings found = find_entries(change.fd(), mode);
    if (found.entries.empty()) return result::bad_archive;

    if (std::uint32_t code = change.open_zip(change.archive().file_size, false, true)) return code;
    std::vector<std::string> dropped = std::move(found.dropped);
    std::vector<std::unique_ptr<salvaged_source>> sources;
    for (salvaged_entry& e : found.entries) {
        sources.push_back(std::make_unique<salvaged_source>(change.fd(), e, emit));
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src = sources.back()->create(&error);
        zip_error_fini(&error);
        if (!src) return result::no_memory;
        // Two salvaged entries of one name (an old copy): the first stays, the other is reported.
        zip_int64_t index = add_salvaged(change.zip(), e, src);
        if (index < 0) {
            zip_source_free(src);
            sources.pop_back();
            dropped.push_back(shown_name(e));
            continue;
        }
        if (!describe(change.zip(), static_cast<zip_uint64_t>(index), e)) return result::no_memory;
    }
    // libzip takes only comments that are UTF-8 (or ASCII); another is kept out rather than
    // failing the whole repair.
    if (found.archive_comment && !found.archive_comment->empty())
        zip_set_archive_comment(change.zip(), found.archive_comment->data(),
                                static_cast<zip_uint16_t>(found.archive_comment->size()));

    // Every entry found was refused on the way in: there is nothing to write, and an empty
    // archive in place of the damaged one would only lose what another tool might still read.
    const bool nothing_kept = sources.empty();
    if (!nothing_kept && !emit.count(static_cast<std::int32_t>(sources.size())))
        return result::aborted;
    for (const std::string& name : dropped)
        if (!emit.skipping(name, TARN_SKIP_CORRUPT)) return result::aborted;
    if (nothing_kept) return result::bad_archive;
    std::uint32_t code = change.close_zip();
    if (code == result::ok && !dropped.empty()) return result::skipped;
    return code;
}

} // namespace tarn
