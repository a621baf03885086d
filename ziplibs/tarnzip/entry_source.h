// The zip_source of one entry an add writes, fed by the compression pipeline.
//
// libzip reads entry sources only inside zip_close, one after the other in index order, on the
// calling thread; so this is where the entry's messages are sent, in entry order: 1010 (new) or
// 1000 (replaced) when libzip reaches the entry, 1030 while it waits for the workers or copies
// pieces, 90 with the final record once all data are copied. The data handed over are already
// compressed (or stored): the first STAT reports method, sizes, CRC and time so libzip copies them
// as they are; for a file deflated in pieces, size and CRC follow in the STAT libzip makes after
// copying. The sizes are those of what was read, which need not be what stat() said of the file. A
// piece's memory goes back to the pipeline as soon as it is copied (libzip frees the sources only
// at the very end, so waiting for FREE would stall the workers for good). A stop asked by the
// callback fails the source: zip_close then fails and the archive stays as it was. So does a file
// that could not be read after all when its entry replaces an old one; a new entry's file that
// cannot be read is reported skipped and its entry written empty, for the add to take out of the
// directory before it commits.
#pragma once

#include "compress_pipeline.h"
#include "emitter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <zip.h>

namespace tarn {

struct add_item
{
    std::string path;        // the file or folder on disk; empty for the volume label
    std::string stored_name; // ends in '/' for folders
    struct stat st
    {
    };
    bool directory = false;
    bool volume_label = false;
    bool replaces = false;
    std::optional<std::size_t> replaced_index;
    int level = 6; // 0: stored
    std::optional<std::size_t> pipeline_file;
    bool announced = false; // its start message was sent (an attempt before a retry)
    int read_error = 0;     // errno when the file could not be read while writing (then skipped)
};

class entry_source
{
public:
    entry_source(add_item& item, compress_pipeline* pipeline, emitter& emit, bool encrypted);
    entry_source(const entry_source&) = delete;
    entry_source& operator=(const entry_source&) = delete;

    zip_source_t* create(zip_error_t* error);

private:
    static zip_int64_t dispatch(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd);
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd);
    zip_int64_t stat(zip_stat_t* st);
    zip_int64_t read(void* data, zip_uint64_t len);
    bool announce();
    // Waits for the current piece, reporting progress; false on a stop or a failed read.
    bool current_piece();
    void finish();
    // After a failed read of a new entry's file: ends the entry empty and reports the file as
    // skipped (once); the add then takes the entry out of the directory. False where that is not
    // the way out (a stop, a replaced entry): the source then fails.
    bool give_up();
    zip_int64_t fail(int zip_error, int system_error);
    std::int64_t even_mtime() const;

    add_item& m_item;
    compress_pipeline* m_pipeline;
    emitter& m_emit;
    bool m_encrypted;
    entry_stats m_stats;
    std::size_t m_piece = 0;
    compressed_piece* m_current = nullptr;
    std::size_t m_offset = 0; // within the current piece
    std::uint64_t m_compressed = 0;
    std::uint64_t m_read = 0; // bytes of the file in the pieces copied so far
    std::uint32_t m_crc = 0;
    bool m_finished = false;
    bool m_done_sent = false;
    bool m_given_up = false;
    zip_error_t m_error;
};

} // namespace tarn
