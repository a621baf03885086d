// The entry of libtarnzip.so; the contract is in tarn.h.
#include "emitter.h"
#include "operations.h"
#include "result_codes.h"
#include "zip_options.h"

#include <new>
#include <tarn.h>

namespace tarn {

namespace {

// Parses the arguments and returns their code when they are refused. Otherwise it runs the one
// operation they name, with an emitter around the caller's callback; fix and fix_thorough share
// run_fix.
std::uint32_t run_zip(std::int32_t count, const char* const* args, tarn_callback cb, void* user)
{
    std::uint32_t code = result::ok;
    std::optional<zip_options> options = read_zip_options(count, args, code);
    if (!options) return code;
    emitter emit(cb, user);
    switch (options->operation) {
    case zip_operation::add:
        return run_add(*options, emit);
    case zip_operation::remove:
        return run_delete(*options, emit);
    case zip_operation::fix:
    case zip_operation::fix_thorough:
        return run_fix(*options, emit);
    case zip_operation::date:
        return run_archive_date(*options, emit);
    case zip_operation::comment:
        return run_write_comment(*options, emit);
    }
    // Reached only for an operation value outside the enumerators.
    return result::no_access;
}

} // namespace

} // namespace tarn

extern "C" TARN_EXPORT uint32_t tarnzip(int32_t version, int32_t count, const char* const* args,
                                        tarn_callback cb, void* user)
{
    // The version is checked before anything is parsed, so a mismatched caller only gets
    // bad_version.
    if (version != TARN_INTERFACE_VERSION) return tarn::result::bad_version;
    try {
        // Only the low 16 bits of the operation's code are passed on. Exceptions become codes
        // here, so none crosses the C boundary.
        return tarn::run_zip(count, args, cb, user) & 0xFFFF;
    } catch (const std::bad_alloc&) {
        return tarn::result::no_memory;
    } catch (...) {
        return tarn::result::no_access;
    }
}
