// Write comment: the end record is written again in place, journaled like an append, so even a
// huge archive costs only its last bytes.
#include "archive_change.h"
#include "byte_reader.h"
#include "operations.h"
#include "result_codes.h"

namespace tarn {

namespace {

// The end record as it stands, with the new comment.
std::string end_record_with(int fd, const cd_archive& archive, const std::string& comment)
{
    positional_reader r(fd, archive.file_size);
    auto fixed = r.view(archive.eocd_offset, 20);
    if (fixed.size() != 20) return {};
    std::string record(reinterpret_cast<const char*>(fixed.data()), 20);
    std::uint16_t n = static_cast<std::uint16_t>(comment.size());
    record += static_cast<char>(n & 0xFF);
    record += static_cast<char>(n >> 8);
    return record + comment;
}

} // namespace

std::uint32_t run_write_comment(const zip_options& options, emitter& emit)
{
    archive_change change;
    if (std::uint32_t code = change.open(options.archive, false, options.temp_folder)) return code;
    if (change.is_new()) return result::bad_archive;
    std::string comment;
    bool given = false;
    if (!emit.comment_wanted(comment, given)) return result::aborted;
    if (!given) return result::nothing_to_do;
    if (comment.size() > 0xFFFF) comment.resize(0xFFFF);
    const cd_archive& archive = change.archive();
    if (comment == archive.raw_comment) return result::ok;

    std::string record = end_record_with(change.fd(), archive, comment);
    if (record.empty()) return result::bad_archive;
    output_settings settings;
    settings.archive = change.path();
    archive_output out(settings);
    if (!out.begin_in_place(archive.eocd_offset) || !out.write(record.data(), record.size()) ||
        !out.commit())
        return out.failure();
    return result::ok;
}

} // namespace tarn
