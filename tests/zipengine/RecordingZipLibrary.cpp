// Stand-in for one zip library: its entry passes the call on to the test program, which records
// it and answers as the library would.
#include <tarn.h>

extern "C" uint32_t zipengine_test_library_call(const char* entry, int32_t version, int32_t count,
                                                const char* const* args, tarn_callback callback,
                                                void* user);

#define RECORDING_TEXT(name) #name
#define RECORDING_NAME(name) RECORDING_TEXT(name)

extern "C" TARN_EXPORT uint32_t RECORDING_ENTRY(int32_t version, int32_t count,
                                                const char* const* args, tarn_callback callback,
                                                void* user)
{
    return zipengine_test_library_call(RECORDING_NAME(RECORDING_ENTRY), version, count, args,
                                       callback, user);
}
