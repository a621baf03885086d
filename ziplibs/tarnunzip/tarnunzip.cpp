// The entry of libtarnunzip.so; the contract is in tarn.h.
#include "archive_session.h"
#include "emitter.h"
#include "operations.h"
#include "result_codes.h"
#include "unzip_options.h"

#include <new>
#include <tarn.h>

namespace tarn {

namespace {

// Listing and the comment need nothing beyond the central directory, which is then not even kept
// in memory.
session_depth session_depth_for(unzip_operation op)
{
    // Test and extract reach the full-entry depth after the switch, and so does an operation value
    // that no case names.
    switch (op) {
    case unzip_operation::list:
    case unzip_operation::comment:
        return session_depth::directory;
    case unzip_operation::test:
    case unzip_operation::extract:
        break;
    }
    return session_depth::entries;
}

// Parses the arguments, opens the archive at the depth the operation needs and runs that
// operation; a failure to parse or open returns its code at once.
std::uint32_t run_unzip(std::int32_t count, const char* const* args, tarn_callback cb, void* user)
{
    std::uint32_t code = result::ok;
    std::optional<unzip_options> options = read_unzip_options(count, args, code);
    if (!options) return code;

    emitter emit(cb, user);
    archive_session session;
    code = session.open(options->archive, session_depth_for(options->operation), options->multidisk,
                        emit);
    if (code != result::ok) return code;

    switch (options->operation) {
    case unzip_operation::list:
        return run_list(*options, session, emit);
    case unzip_operation::comment:
        return run_comment(session, emit);
    case unzip_operation::test:
        return run_test(*options, session, emit);
    case unzip_operation::extract:
        return run_extract(*options, session, emit);
    }
    // Reached only for an operation value that none of the cases names.
    return result::no_access;
}

} // namespace

} // namespace tarn

extern "C" TARN_EXPORT uint32_t tarnunzip(int32_t version, int32_t count, const char* const* args,
                                          tarn_callback cb, void* user)
{
    // A caller built against another interface version is turned away before any argument is read.
    if (version != TARN_INTERFACE_VERSION) return tarn::result::bad_version;
    try {
        // Only the low 16 bits of the result are returned, and any exception becomes a result code
        // instead of crossing the C boundary.
        return tarn::run_unzip(count, args, cb, user) & 0xFFFF;
    } catch (const std::bad_alloc&) {
        return tarn::result::no_memory;
    } catch (...) {
        return tarn::result::bad_archive;
    }
}
