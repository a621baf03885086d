// The zip_source libzip opens and writes the archive through.
//
// Reading is a window [base, end of file) of the archive (base skips a stub), which may be the
// joined view of a split set.
// Writing goes to an archive_output: a rewrite, or in place when the operation allows it and
// libzip offers to keep a prefix (ZIP_SOURCE_BEGIN_WRITE_CLONING, used by libzip when every
// existing entry stays where it is). An offered prefix shorter than clone_minimum (the end of the
// last entry's data and data descriptor, by our own scan) is refused, and libzip then rewrites.
// When every entry was deleted, libzip asks to remove the archive; this source writes an empty
// archive (keeping the comment) instead. The object outlives the zip_t; libzip owns only the
// zip_source_t handle.
#pragma once

#include "archive_file.h"
#include "archive_output.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <zip.h>

namespace tarn {

class archive_source
{
public:
    archive_source(archive_file file, std::uint64_t base, archive_output& output);
    archive_source(const archive_source&) = delete;
    archive_source& operator=(const archive_source&) = delete;

    // 0: never in place.
    void allow_in_place(std::uint64_t clone_minimum) { m_clone_minimum = clone_minimum; }
    void set_empty_archive_comment(std::string comment) { m_comment = std::move(comment); }
    // Runs once libzip has written everything and before the change is committed; false
    // abandons the change (its result code, if any, is left in the output).
    void set_before_commit(std::function<bool(archive_output&)> hook)
    {
        m_before_commit = std::move(hook);
    }

    // nullptr with error set on failure; the caller frees it unless libzip took it.
    zip_source_t* create(zip_error_t* error);

private:
    static zip_int64_t dispatch(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd);
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd);
    zip_int64_t read(void* data, zip_uint64_t len);
    zip_int64_t failed_write();
    zip_int64_t write_empty_archive();

    static constexpr std::size_t read_ahead = 1u << 20;

    archive_file m_file;
    std::uint64_t m_base;
    std::vector<std::uint8_t> m_window; // bytes [m_window_start, +size) of the archive proper
    std::uint64_t m_window_start = 0;
    std::uint64_t m_size = 0;
    std::int64_t m_mtime = 0;
    std::uint64_t m_position = 0;
    archive_output& m_output;
    std::uint64_t m_clone_minimum = 0;
    std::string m_comment;
    std::function<bool(archive_output&)> m_before_commit;
    zip_error_t m_error;
};

} // namespace tarn
