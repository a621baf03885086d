// Reads one entry's compressed bytes and decompresses and checks them ourselves.
//
// Entries that are not encrypted are read straight from the archive at the data offset our scan
// found, small ones through a read-ahead window so that a run of them costs one read; libzip
// delivers the decrypted compressed bytes of encrypted ones (ZIP_FL_COMPRESSED). The data are
// then decompressed here, their length compared with the declared size and their CRC with the
// stored one. Doing it ourselves is faster (libdeflate, no seeks), bounds memory, catches
// declared sizes that lie, and avoids libzip 1.7.3 reporting a CRC error for every AE-2 entry
// (their CRC field is 0; the MAC, which libzip checks, protects them).
// decode_whole needs the entry to fit in memory; decode_stream works for any size.
// Use one entry_decoder per thread, with that thread's own libzip handle.
#pragma once

#include "byte_buffer.h"
#include "byte_reader.h"
#include "cdscan.h"
#include "decode_status.h"
#include "entry_sink.h"
#include "libzip_open.h"
#include "whole_decoder.h"

#include <cstdint>
#include <functional>
#include <zip.h>

namespace tarn {

// Whether decode_whole may hold the entry: its compressed and produced bytes within
// entry_memory_bound().
bool fits_in_memory(const cd_entry& e);

// How the calling thread takes an entry of at least 8 MiB within the memory bound (not encrypted)
// instead of a worker's whole-entry buffer, which would cost more in fresh pages than the decode:
// in_place, deflated data that shrank by an eighth or more, decoded whole straight into the room
// the sink offers (the output file itself); stream, data that did not shrink, copied through in
// chunks (zlib copies stored blocks as fast as libdeflate, and no buffer of the input's size is
// held). `none` for every other entry.
enum class large_entry_path { none, in_place, stream };
large_entry_path large_path(const cd_entry& e);

// Checks that can be made before reading anything: overlaps, missing local header, method.
decode_status precheck(const cd_entry& e);

class entry_decoder
{
public:
    // Called after every chunk with the bytes produced so far; false stops (-> stopped).
    using progress_fn = std::function<bool(std::uint64_t)>;

    // file: the archive, read by position (shared between threads is fine);
    // zip: this thread's libzip handle, asked for only when an entry is encrypted.
    entry_decoder(archive_file file, std::uint64_t file_size, lazy_zip& zip)
        : m_file(file), m_window(file, file_size, read_ahead), m_zip(zip)
    {
    }

    decode_status decode_whole(std::uint64_t index, const cd_entry& e, const char* password,
                               byte_buffer& out);
    // As decode_whole, into `out` of exactly the declared size (the sink's room for the entry).
    // Stored entries that are not encrypted are read straight into it.
    decode_status decode_into(std::uint64_t index, const cd_entry& e, const char* password,
                              std::span<std::uint8_t> out);
    decode_status decode_stream(std::uint64_t index, const cd_entry& e, const char* password,
                                entry_sink& sink, const progress_fn& progress);

    // Whether decode_whole reads the entry's compressed bytes into input_buffer() (not through
    // the read-ahead window).
    static bool needs_input_buffer(const cd_entry& e);
    // Where compressed bytes of larger entries are read; kept between calls. The owner may swap
    // in a buffer it wants reused, or take it back.
    byte_buffer& input_buffer() { return m_in; }

private:
    static constexpr std::size_t read_ahead = 1u << 20;

    decode_status read_whole(std::uint64_t index, const cd_entry& e, const char* password,
                             std::span<const std::uint8_t>& in);
    decode_status read_encrypted(std::uint64_t index, const cd_entry& e, const char* password,
                                 std::span<const std::uint8_t>& in);

    archive_file m_file;
    positional_reader m_window;
    lazy_zip& m_zip;
    whole_decoder m_whole;
    byte_buffer m_in;
    byte_buffer m_out;
};

} // namespace tarn
