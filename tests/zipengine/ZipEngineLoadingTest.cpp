// Finding the libraries: loaded at first use, a missing one costs result 240 and is looked for
// again at the next operation.
#include "FakeZipLibrary.h"
#include "zipengine/ZipEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString Recording = QStringLiteral(RECORDING_LIBRARY_DIR);

class LibraryFolder
{
public:
    LibraryFolder()
    {
        FakeZipLibrary::instance().reset();
        FakeZipLibrary::instance().script = [](const LibraryCall&, Messenger& m) -> uint32_t {
            tarn_stats stats{};
            stats.name = "entry.txt";
            m.send(80, &stats);
            return 0;
        };
        TCustomZipEngine::setLibraryDirectory(m_dir.path());
    }
    ~LibraryFolder()
    {
        TCustomZipEngine::setLibraryDirectory(QString());
        FakeZipLibrary::instance().reset();
    }
    // Puts a recording library into the folder under the given file name.
    void place(const QString& library, const QString& fileName)
    {
        ASSERT_TRUE(
            QFile::copy(Recording + u"/lib"_s + library + u".so"_s, m_dir.filePath(fileName)));
    }

private:
    QTemporaryDir m_dir;
};

struct Observed
{
    int result;
    int events;
    size_t calls;
};

Observed listWith(TZipEngine& engine)
{
    int events = 0;
    engine.OnListing = [&](TCustomZipEngine&, const TZipFileStats&) { ++events; };
    const size_t before = FakeZipLibrary::instance().calls.size();
    const int result = engine.List();
    return {result, events, FakeZipLibrary::instance().calls.size() - before};
}

} // namespace

TEST(ZipEngineLoading, MissingLibraryGives240UntilItAppears)
{
    LibraryFolder folder;
    TZipEngine engine;
    engine.setFilesToProcess({u"*"_s});
    const Observed missing = listWith(engine);
    EXPECT_EQ(missing.result, 240);
    EXPECT_EQ(missing.events, 0);
    EXPECT_EQ(missing.calls, 0u);
    EXPECT_TRUE(engine.FilesToProcess().isEmpty());

    folder.place(u"tarnunzip"_s, u"libtarnunzip.so"_s);
    const Observed found = listWith(engine);
    EXPECT_EQ(found.result, 0);
    EXPECT_EQ(found.events, 1);
    EXPECT_EQ(found.calls, 1u);

    // Only the decompression library is there: writing operations keep failing alone.
    EXPECT_EQ(engine.Add(0), 240);
    EXPECT_EQ(engine.Delete(), 240);
    EXPECT_EQ(FakeZipLibrary::instance().calls.size(), 1u);
}

TEST(ZipEngineLoading, LibraryWithoutItsEntryIsNotUsed)
{
    LibraryFolder folder;
    // A file by the right name that exports only the other library's entry.
    folder.place(u"tarnunzip"_s, u"libtarnzip.so"_s);
    TZipEngine engine;
    EXPECT_EQ(engine.Add(0), 240);
    EXPECT_EQ(engine.UpdateZipDate(), 240);
    EXPECT_EQ(engine.SetZipComment(u"x"_s), 240);
    EXPECT_TRUE(FakeZipLibrary::instance().calls.empty());
}

TEST(ZipEngineLoading, VersionedFileNameIsFound)
{
    LibraryFolder folder;
    folder.place(u"tarnunzip"_s, u"libtarnunzip.so.1"_s);
    TZipEngine engine;
    EXPECT_EQ(listWith(engine).result, 0);
}
