// Fix (-F, -FF): the entries found by their local headers become a new archive that replaces the
// damaged one; their data are copied raw.
#include "archive_change.h"
#include "extra_fields.h"
#include "operations.h"
#include "repair_scan.h"
#include "result_codes.h"
#include "salvaged_source.h"
#include "stored_name.h"

#include <climits>
#include <memory>

namespace tarn {

namespace {

bool describe(zip_t* za, zip_uint64_t i, const salvaged_entry& e)
{
    constexpr zip_flags_t both = ZIP_FL_LOCAL | ZIP_FL_CENTRAL;
    bool ok = zip_file_set_dostime(za, i, e.dos_time, e.dos_date, 0) == 0;
    if (e.method == 0) ok = ok && zip_set_file_compression(za, i, ZIP_CM_STORE, 0) == 0;
    if (e.timestamp_mtime && *e.timestamp_mtime >= INT32_MIN && *e.timestamp_mtime <= INT32_MAX) {
        auto t = static_cast<std::uint32_t>(static_cast<std::int32_t>(*e.timestamp_mtime));
        const zip_uint8_t ut[5] = {1, static_cast<zip_uint8_t>(t), static_cast<zip_uint8_t>(t >> 8),
                                   static_cast<zip_uint8_t>(t >> 16),
                                   static_cast<zip_uint8_t>(t >> 24)};
        ok = ok && zip_file_extra_field_set(za, i, extra_timestamp, ZIP_EXTRA_FIELD_NEW, ut,
                                            sizeof ut, both) == 0;
    }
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

} // namespace

std::uint32_t run_fix(const zip_options& options, emitter& emit)
{
    archive_change change;
    if (std::uint32_t code = change.open(options.archive, false, options.temp_folder, false))
        return code;
    if (change.is_new()) return result::bad_archive;
    repair_mode mode =
        options.operation == zip_operation::fix_thorough ? repair_mode::scan : repair_mode::chain;
    std::vector<salvaged_entry> entries = find_entries(change.fd(), mode);
    if (entries.empty()) return result::bad_archive;

    if (std::uint32_t code = change.open_zip(change.archive().file_size, false, true)) return code;
    if (!emit.count(static_cast<std::int32_t>(entries.size()))) return result::aborted;
    std::vector<std::unique_ptr<salvaged_source>> sources;
    for (const salvaged_entry& e : entries) {
        sources.push_back(std::make_unique<salvaged_source>(change.fd(), e, emit));
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src = sources.back()->create(&error);
        zip_error_fini(&error);
        if (!src) return result::no_memory;
        zip_flags_t flags = (e.flags & flag_utf8) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
        // Two salvaged entries of one name (an entry found twice, an old copy): the first stays.
        zip_int64_t index = zip_file_add(change.zip(), e.raw_name.c_str(), src, flags);
        if (index < 0) {
            zip_source_free(src);
            sources.pop_back();
            continue;
        }
        if (!describe(change.zip(), static_cast<zip_uint64_t>(index), e)) return result::no_memory;
    }
    return change.close_zip();
}

} // namespace tarn
