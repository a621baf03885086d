/*
 * Decodes the archive's raw comment and passes it to the emitter; a refused delivery yields
 * result::aborted.
 */
#include "operations.h"
#include "result_codes.h"
#include "stored_name.h"

namespace tarn {

std::uint32_t run_comment(const archive_session& session, emitter& emit)
{
    std::string text = decode_stored_text(session.archive().raw_comment, 0);
    return emit.comment(text) ? result::ok : result::aborted;
}

} // namespace tarn
