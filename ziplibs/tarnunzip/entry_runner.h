// Gets one entry's data to a sink on the calling thread: from the decode-ahead worker when it
// did the work, otherwise by decoding here (in memory or streamed), with the password questions.
//
// Passwords: an encrypted entry is tried with the given password, then with the passwords that
// opened earlier entries of this call; then message 100 asks. Status 2 tries the answer, 0 skips
// the entry, 1 skips it and every later encrypted entry. A password that already failed for this
// entry is never tried again: the entry is skipped instead, so a caller that keeps answering the
// same wrong password cannot make the call loop.
// Progress goes out as message 1030 with the entry's stats.
#pragma once

#include "archive_session.h"
#include "byte_buffer.h"
#include "decode_ahead.h"
#include "decode_status.h"
#include "emitter.h"
#include "entry_decoder.h"
#include "entry_sink.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

struct password_state
{
    std::string given;             // args[0]
    std::vector<std::string> good; // passwords that opened earlier entries
    bool skip_all = false;
};

class entry_runner
{
public:
    static constexpr std::size_t no_job = static_cast<std::size_t>(-1);

    entry_runner(emitter& emit, const archive_session& session, password_state& passwords,
                 decode_ahead* ahead)
        : m_emit(emit), m_session(session), m_passwords(passwords), m_ahead(ahead),
          m_decoder(session.file(), session.archive().file_size, session.libzip())
    {
    }

    // job: this entry's decode_ahead job, or no_job.
    decode_status run(std::size_t index, std::size_t job, entry_stats& stats, entry_sink& sink);

private:
    decode_status attempt(std::size_t index, const char* password, entry_stats& stats,
                          entry_sink& sink);
    decode_status deliver(std::span<const std::uint8_t> data, entry_stats& stats, entry_sink& sink);
    decode_status with_passwords(std::size_t index, bool given_failed, entry_stats& stats,
                                 entry_sink& sink);

    emitter& m_emit;
    const archive_session& m_session;
    password_state& m_passwords;
    decode_ahead* m_ahead;
    entry_decoder m_decoder;
    byte_buffer m_buffer;
};

} // namespace tarn
