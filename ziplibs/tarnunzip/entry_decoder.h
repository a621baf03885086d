// Reads one entry's data through libzip and decompresses and checks it ourselves.
//
// libzip delivers the raw (decrypted, when a password is given) compressed bytes
// (ZIP_FL_COMPRESSED); the data are then decompressed here, their length compared with the
// declared size and their CRC with the stored one. Doing it ourselves is faster (libdeflate),
// bounds memory, catches declared sizes that lie, and avoids libzip 1.7.3 reporting a CRC error
// for every AE-2 entry (their CRC field is 0; the MAC, which libzip checks, protects them).
// decode_whole needs the entry to fit entry_memory_bound; decode_stream works for any size.
// Use one entry_decoder per thread, with that thread's own zip_t.
#pragma once

#include "byte_buffer.h"
#include "cdscan.h"
#include "decode_status.h"
#include "entry_sink.h"
#include "whole_decoder.h"

#include <cstdint>
#include <functional>
#include <zip.h>

namespace tarn {

bool fits_in_memory(const cd_entry& e);

// Checks that can be made before reading anything: overlaps, missing local header, method.
decode_status precheck(const cd_entry& e);

class entry_decoder
{
public:
    // Called after every chunk with the bytes produced so far; false stops (-> stopped).
    using progress_fn = std::function<bool(std::uint64_t)>;

    decode_status decode_whole(zip_t* za, std::uint64_t index, const cd_entry& e,
                               const char* password, byte_buffer& out);
    decode_status decode_stream(zip_t* za, std::uint64_t index, const cd_entry& e,
                                const char* password, entry_sink& sink,
                                const progress_fn& progress);

private:
    whole_decoder m_whole;
    byte_buffer m_in;
    byte_buffer m_out;
};

} // namespace tarn
