// The zip_source of an entry salvaged by a repair: its compressed bytes, read raw from the
// damaged file and handed to libzip as they are (method, sizes and CRC already checked by the
// scan), so nothing is recompressed. Message 1070 goes out when libzip reaches the entry.
#pragma once

#include "emitter.h"
#include "repair_scan.h"

#include <zip.h>

namespace tarn {

class salvaged_source
{
public:
    salvaged_source(int fd, const salvaged_entry& entry, emitter& emit);
    salvaged_source(const salvaged_source&) = delete;
    salvaged_source& operator=(const salvaged_source&) = delete;

    zip_source_t* create(zip_error_t* error);

private:
    static zip_int64_t dispatch(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd);
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd);

    int m_fd;
    const salvaged_entry& m_entry;
    emitter& m_emit;
    bool m_announced = false;
    std::uint64_t m_position = 0;
    zip_error_t m_error;
};

} // namespace tarn
