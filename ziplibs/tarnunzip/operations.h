// The four operations of tarnunzip. Each runs on an opened archive and returns the result code.
#pragma once

#include "archive_session.h"
#include "emitter.h"
#include "unzip_options.h"

#include <cstdint>

namespace tarn {

std::uint32_t run_list(const unzip_options& options, const archive_session& session, emitter& emit);
std::uint32_t run_comment(const archive_session& session, emitter& emit);
std::uint32_t run_test(const unzip_options& options, const archive_session& session, emitter& emit);
std::uint32_t run_extract(const unzip_options& options, const archive_session& session,
                          emitter& emit);

} // namespace tarn
