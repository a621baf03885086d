#pragma once
// The test program's half of the recording zip libraries: every call that reaches
// libtarnzip.so / libtarnunzip.so in the recording folder is recorded here, and the current
// script plays the library's part (sends messages, returns the result).

#include <QStringList>
#include <functional>
#include <tarn.h>
#include <vector>

struct LibraryCall
{
    QString entry; // "tarnzip" or "tarnunzip"
    int version = 0;
    QStringList args;
};

// Sends messages to the engine's callback as the library would; records the answers.
class Messenger
{
public:
    Messenger(tarn_callback callback, void* user) : m_callback(callback), m_user(user) {}
    int32_t send(int32_t message, void* data)
    {
        answers.push_back(m_callback(message, data, m_user));
        return answers.back();
    }
    std::vector<int32_t> answers;

private:
    tarn_callback m_callback;
    void* m_user;
};

using LibraryScript = std::function<uint32_t(const LibraryCall& call, Messenger& messenger)>;

class FakeZipLibrary
{
public:
    static FakeZipLibrary& instance();

    // Forgets the calls and goes back to the default script: no message, result 0 in the low
    // half and noise in the high half.
    void reset();

    std::vector<LibraryCall> calls;
    LibraryScript script;
    // The answers the engine gave to the messages of the last call.
    std::vector<int32_t> answers;
};

// Points every engine at the recording libraries for one test, and resets the recording.
class RecordingLibraryScope
{
public:
    RecordingLibraryScope();
    ~RecordingLibraryScope();
};
