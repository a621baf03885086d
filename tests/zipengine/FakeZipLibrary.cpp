/*
 * Plays the zip libraries' part inside the test program. The exported entry turns each C call into
 * a LibraryCall and appends it to the one shared FakeZipLibrary. It then lets the current script
 * answer through a Messenger bound to the engine's callback. RecordingLibraryScope resets that
 * state around each test and points ZipLibrary at the recording folder.
 */
#include "FakeZipLibrary.h"

#include "zipengine/ZipLibrary.h"

FakeZipLibrary& FakeZipLibrary::instance()
{
    static FakeZipLibrary library;
    return library;
}

void FakeZipLibrary::reset()
{
    calls.clear();
    answers.clear();
    script = [](const LibraryCall&, Messenger&) -> uint32_t { return 0x5A5A0000u; };
}

RecordingLibraryScope::RecordingLibraryScope()
{
    FakeZipLibrary::instance().reset();
    ZipLibrary::setLibraryDirectory(QStringLiteral(RECORDING_LIBRARY_DIR));
}

RecordingLibraryScope::~RecordingLibraryScope()
{
    // An empty directory undoes the redirection, so later tests that open no scope do not load the
    // recording libraries.
    ZipLibrary::setLibraryDirectory(QString());
    FakeZipLibrary::instance().reset();
}

// Exported with C linkage and default visibility so the recording libraries can resolve this
// symbol by name in the test program.
extern "C" __attribute__((visibility("default"))) uint32_t
zipengine_test_library_call(const char* entry, int32_t version, int32_t count,
                            const char* const* args, tarn_callback callback, void* user)
{
    FakeZipLibrary& library = FakeZipLibrary::instance();
    LibraryCall call{QString::fromUtf8(entry), version, {}};
    for (int32_t i = 0; i < count; ++i)
        call.args << QString::fromUtf8(args[i]);
    library.calls.push_back(call);
    Messenger messenger(callback, user);
    const uint32_t result = library.script(call, messenger);
    // Overwritten on each call, so only the answers to the latest call's messages survive.
    library.answers = messenger.answers;
    return result;
}
