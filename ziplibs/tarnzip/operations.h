// The operations of libtarnzip.so, each returning its result code.
#pragma once

#include "emitter.h"
#include "zip_options.h"

#include <cstdint>

namespace tarn {

std::uint32_t run_add(const zip_options& options, emitter& emit);
std::uint32_t run_delete(const zip_options& options, emitter& emit);
std::uint32_t run_fix(const zip_options& options, emitter& emit);
std::uint32_t run_archive_date(const zip_options& options, emitter& emit);
std::uint32_t run_write_comment(const zip_options& options, emitter& emit);

} // namespace tarn
