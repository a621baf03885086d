// The argument lists every operation hands to the libraries, and the component's own state.
#include "FakeZipLibrary.h"
#include "zipengine/SetupZipEngine.h"
#include "zipengine/ZipEngine.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every expected list ends with this path, followed by any masks and -i, -x or -d pairs.
const QString Archive = u"/data/pack.zip"_s;
// Equals the engine's initial StoredExtensions, as the property test checks, so each default add
// list carries "-n" followed by this text.
const QString Stored = u".ZIP;.LZH;.ARC;.ARJ;.ZOO"_s;
// At 100 characters it is longer than the 80 bytes a password query may fill, which shows that the
// command-line password is never cut.
const QString LongPassword = QString(100, u'p');

// One table row. setUp runs after the engine already has ZipFileName set to Archive and
// FilesToProcess set to {"*.txt"}, so rows only state what differs.
struct ArgumentCase
{
    const char* name;
    std::function<void(TZipEngine&)> setUp;
    std::function<int(TZipEngine&)> run;
    QString library; // empty: the operation is refused without a call
    QStringList args;
    // The value run must return. Each refused multidisk row expects 430 and no library call.
    int result = 0;
};

// Action 0 is a plain add, 1 is freshen and 2 is update, as the row names show; extractAction uses
// the same numbering.
auto addAction(int action)
{
    return [action](TZipEngine& e) { return e.Add(action); };
}
auto extractAction(int action)
{
    return [action](TZipEngine& e) { return e.Extract(action); };
}
// Replaces the default {"*.txt"} list. A leading '>' marks an include and '<' an exclude.
auto files(QStringList lines)
{
    return [lines](TZipEngine& e) { e.setFilesToProcess(lines); };
}
void multidisk(TZipEngine& e)
{
    e.setMultidiskMode(true);
}
void nothing(TZipEngine&) {}

// Built once on first use. The test walks the rows in order against one recording.
const std::vector<ArgumentCase>& argumentCases()
{
    static const std::vector<ArgumentCase> cases{
        {"add with the initial options",
         nothing,
         addAction(0),
         u"tarnzip"_s,
         {u""_s, u"-6"_s, u"-n"_s, Stored, u"-t"_s, u"010180"_s, Archive, u"*.txt"_s}},
        {"add with every option",
         [](TZipEngine& e) {
             // A set password is passed first and adds "-e". With no password, the first argument
             // is an empty string.
             e.setPassword(u"secret"_s);
             e.setCompression(9);
             e.setMoveFiles(true);
             e.setIncludeHiddenFiles(true);
             e.setIncludeDirectoryEntries(true);
             e.setIncludeVolumeLabel(true);
             e.setRecurse(true);
             e.setUseTempFile(false);
             e.setTempPath(u"/var/tmp"_s);
             e.setClearDisks(true);
             // The from-date becomes "-t" with month, day and two-digit year: 2024-07-15 gives
             // "071524", and the initial 1980-01-01 gives "010180".
             e.setFromDate(QDate(2024, 7, 15));
         },
         addAction(0),
         u"tarnzip"_s,
         {u"secret"_s, u"-e"_s, u"-9"_s, u"-m"_s, u"-S"_s, u"-D"_s, u"-$"_s, u"-r"_s, u"-g"_s,
          u"-b"_s, u"/var/tmp"_s, u"-n"_s, Stored, u"-&"_s, u"-t"_s, u"071524"_s, Archive,
          u"*.txt"_s}},
        {"freshen passes none of -S -D -$",
         [](TZipEngine& e) {
             // Freshen ("-f") drops "-S", "-D" and "-$" even though all three are set.
             e.setIncludeHiddenFiles(true);
             e.setIncludeDirectoryEntries(true);
             e.setIncludeVolumeLabel(true);
         },
         addAction(1),
         u"tarnzip"_s,
         {u""_s, u"-f"_s, u"-6"_s, u"-n"_s, Stored, u"-t"_s, u"010180"_s, Archive, u"*.txt"_s}},
        {"update passes -S and -D but not -$",
         [](TZipEngine& e) {
             // Update ("-u") keeps "-S" and "-D" but still drops "-$".
             e.setIncludeHiddenFiles(true);
             e.setIncludeDirectoryEntries(true);
             e.setIncludeVolumeLabel(true);
         },
         addAction(2),
         u"tarnzip"_s,
         {u""_s, u"-u"_s, u"-6"_s, u"-S"_s, u"-D"_s, u"-n"_s, Stored, u"-t"_s, u"010180"_s, Archive,
          u"*.txt"_s}},
        {"add without paths passes -j and never -D",
         [](TZipEngine& e) {
             // UsePaths false adds "-j" and suppresses "-D", even with directory entries switched
             // on.
             e.setUsePaths(false);
             e.setIncludeDirectoryEntries(true);
         },
         addAction(0),
         u"tarnzip"_s,
         {u""_s, u"-6"_s, u"-j"_s, u"-n"_s, Stored, u"-t"_s, u"010180"_s, Archive, u"*.txt"_s}},
        {"add in multidisk mode passes -g even with a temporary file",
         [](TZipEngine& e) {
             // Multidisk mode forces "-g" although UseTempFile is still true. It also adds "-!",
             // as it does for extract, list and test.
             e.setMultidiskMode(true);
             // An empty StoredExtensions drops the whole "-n" pair rather than passing an empty
             // value.
             e.setStoredExtensions(QString());
         },
         addAction(0),
         u"tarnzip"_s,
         {u""_s, u"-6"_s, u"-g"_s, u"-!"_s, u"-t"_s, u"010180"_s, Archive, u"*.txt"_s}},
        {"freshen refused in multidisk mode", multidisk, addAction(1), {}, {}, 430},
        {"update refused in multidisk mode", multidisk, addAction(2), {}, {}, 430},
        {"add honours include and exclude marks",
         files({u"*.txt"_s, u">*.doc"_s, u"<x.txt"_s}),
         addAction(0),
         u"tarnzip"_s,
         {u""_s, u"-6"_s, u"-n"_s, Stored, u"-t"_s, u"010180"_s, Archive, u"*.txt"_s, u"-i"_s,
          u"*.doc"_s, u"-x"_s, u"x.txt"_s}},
        {"a long password is passed whole",
         [](TZipEngine& e) { e.setPassword(LongPassword); },
         addAction(0),
         u"tarnzip"_s,
         {LongPassword, u"-e"_s, u"-6"_s, u"-n"_s, Stored, u"-t"_s, u"010180"_s, Archive,
          u"*.txt"_s}},
        {"delete a mask but an excluded name",
         files({u"*.txt"_s, u"<keep.txt"_s}),
         [](TZipEngine& e) { return e.Delete(); },
         u"tarnzip"_s,
         {u""_s, u"-d"_s, Archive, u"*.txt"_s, u"-x"_s, u"keep.txt"_s}},
        {"delete with an exclude line alone passes no -x",
         files({u"<keep.txt"_s}),
         [](TZipEngine& e) { return e.Delete(); },
         u"tarnzip"_s,
         {u""_s, u"-d"_s, Archive}},
        {"delete through a temporary folder",
         [](TZipEngine& e) {
             // Delete passes the password and "-b" with the temp path. There is no "-g" because
             // UseTempFile keeps its initial true.
             e.setPassword(u"pw"_s);
             e.setTempPath(u"/var/tmp"_s);
         },
         [](TZipEngine& e) { return e.Delete(); },
         u"tarnzip"_s,
         {u"pw"_s, u"-d"_s, u"-b"_s, u"/var/tmp"_s, Archive, u"*.txt"_s}},
        {"delete refused in multidisk mode",
         multidisk,
         [](TZipEngine& e) { return e.Delete(); },
         {},
         {},
         430},
        {"extract with the initial options",
         nothing,
         extractAction(0),
         u"tarnunzip"_s,
         {u""_s, Archive, u"*.txt"_s}},
        {"extract passes an include mark as a plain name",
         [](TZipEngine& e) {
             // Extraction passes an include mark such as ">a.doc" through unchanged, while
             // "<b.txt" still becomes "-x b.txt". Never overwriting adds "-n", and the extract
             // directory closes the list as "-d /out".
             e.setUsePaths(false);
             e.setOverwrite(zowNever);
             e.setExtractDirectory(u"/out"_s);
             e.setFilesToProcess({u"*.txt"_s, u">a.doc"_s, u"<b.txt"_s});
         },
         extractAction(2),
         u"tarnunzip"_s,
         {u""_s, u"-u"_s, u"-j"_s, u"-n"_s, Archive, u"*.txt"_s, u">a.doc"_s, u"-x"_s, u"b.txt"_s,
          u"-d"_s, u"/out"_s}},
        {"freshen extraction overwriting",
         [](TZipEngine& e) { e.setOverwrite(zowAlways); },
         extractAction(1),
         u"tarnunzip"_s,
         {u""_s, u"-f"_s, u"-o"_s, Archive, u"*.txt"_s}},
        {"extract in multidisk mode passes -!",
         multidisk,
         extractAction(0),
         u"tarnunzip"_s,
         {u""_s, u"-!"_s, Archive, u"*.txt"_s}},
        {"freshen extraction refused in multidisk mode", multidisk, extractAction(1), {}, {}, 430},
        {"fix",
         nothing,
         [](TZipEngine& e) { return e.Fix(false); },
         u"tarnzip"_s,
         {u""_s, u"-F"_s, Archive}},
        {"aggressive fix",
         [](TZipEngine& e) { e.setPassword(u"pw"_s); },
         [](TZipEngine& e) { return e.Fix(true); },
         u"tarnzip"_s,
         {u"pw"_s, u"-FF"_s, Archive}},
        {"fix refused in multidisk mode",
         multidisk,
         [](TZipEngine& e) { return e.Fix(false); },
         {},
         {},
         430},
        {"list",
         [](TZipEngine& e) { e.setPassword(LongPassword); },
         [](TZipEngine& e) { return e.List(); },
         u"tarnunzip"_s,
         {LongPassword, u"-v"_s, Archive, u"*.txt"_s}},
        {"list in multidisk mode",
         multidisk,
         [](TZipEngine& e) { return e.List(); },
         u"tarnunzip"_s,
         {u""_s, u"-v"_s, u"-!"_s, Archive, u"*.txt"_s}},
        {"list with an include mark alone",
         files({u">*.doc"_s}),
         [](TZipEngine& e) { return e.List(); },
         u"tarnunzip"_s,
         {u""_s, u"-v"_s, Archive, u">*.doc"_s}},
        {"test in multidisk mode",
         multidisk,
         [](TZipEngine& e) { return e.Test(); },
         u"tarnunzip"_s,
         {u""_s, u"-!"_s, u"-t"_s, Archive, u"*.txt"_s}},
        {"test with an exclude",
         files({u"*"_s, u"<big.iso"_s}),
         [](TZipEngine& e) { return e.Test(); },
         u"tarnunzip"_s,
         {u""_s, u"-t"_s, Archive, u"*"_s, u"-x"_s, u"big.iso"_s}},
        {"archive date",
         nothing,
         [](TZipEngine& e) { return e.UpdateZipDate(); },
         u"tarnzip"_s,
         {u""_s, u"-o"_s, Archive}},
        {"archive date refused in multidisk mode",
         multidisk,
         [](TZipEngine& e) { return e.UpdateZipDate(); },
         {},
         {},
         430},
        {"write comment without password",
         [](TZipEngine& e) {
             // The password is set but the comment write still passes an empty first argument. The
             // temp settings give "-g" and "-b".
             e.setPassword(u"pw"_s);
             e.setUseTempFile(false);
             e.setTempPath(u"/var/tmp"_s);
         },
         [](TZipEngine& e) { return e.SetZipComment(u"note"_s); },
         u"tarnzip"_s,
         {u""_s, u"-z"_s, u"-g"_s, u"-b"_s, u"/var/tmp"_s, Archive}},
        {"write comment refused in multidisk mode",
         multidisk,
         [](TZipEngine& e) { return e.SetZipComment(u"note"_s); },
         {},
         {},
         430},
        {"read comment without password",
         [](TZipEngine& e) { e.setPassword(u"pw"_s); },
         [](TZipEngine& e) { return e.GetZipComment().isEmpty() ? 0 : -1; },
         u"tarnunzip"_s,
         {u""_s, u"-z"_s, Archive}},
    };
    return cases;
}

// Only the two write-comment rows expect FilesToProcess to survive, including the refused one.
// Every other operation, refused or not, leaves it empty.
bool keepsFileList(const ArgumentCase& c)
{
    return QByteArray(c.name).startsWith("write comment");
}

} // namespace

// A fresh engine for each row keeps one row's options from leaking into the next, while the
// recording scope stays open for the whole loop.
TEST(ZipEngineArguments, EveryOperationBuildsItsListInOrder)
{
    RecordingLibraryScope recording;
    FakeZipLibrary& library = FakeZipLibrary::instance();
    for (const ArgumentCase& c : argumentCases()) {
        SCOPED_TRACE(c.name);
        // The recording is only reset when the scope opens, so the calls are cleared here to count
        // only this row's call.
        library.calls.clear();
        TZipEngine engine;
        engine.setZipFileName(Archive);
        engine.setFilesToProcess({u"*.txt"_s});
        c.setUp(engine);
        // Taken after setUp, so rows that replace the list compare against their own list.
        const QStringList filesBefore = engine.FilesToProcess();

        // The default script returns noise in the high half of its result. Expecting 0 therefore
        // checks that only the low half reaches the caller.
        EXPECT_EQ(c.run(engine), c.result);

        if (c.library.isEmpty()) {
            EXPECT_TRUE(library.calls.empty());
        } else {
            ASSERT_EQ(library.calls.size(), 1u);
            EXPECT_EQ(library.calls[0].entry, c.library);
            // Every library call carries interface version 100.
            EXPECT_EQ(library.calls[0].version, 100);
            EXPECT_EQ(library.calls[0].args, c.args);
        }
        EXPECT_EQ(engine.FilesToProcess(), keepsFileList(c) ? filesBefore : QStringList());
        // Abort reads false after each operation, whether it ran or was refused.
        EXPECT_FALSE(engine.Abort());
    }
}

// The installer engine builds the same lists as TZipEngine. Here zowAlways gives "-o",
// "<setup.ini" gives "-x setup.ini", and the extract directory comes last after "-d".
TEST(ZipEngineArguments, InstallerVariantBuildsTheSameLists)
{
    RecordingLibraryScope recording;
    TSetupZipEngine engine;
    engine.setZipFileName(Archive);
    engine.setExtractDirectory(u"/opt/app"_s);
    engine.setOverwrite(zowAlways);
    engine.setFilesToProcess({u"*.*"_s, u"<setup.ini"_s});
    EXPECT_EQ(engine.Extract(0), 0);
    engine.setFilesToProcess({u"*.*"_s});
    EXPECT_EQ(engine.List(), 0);

    const auto& calls = FakeZipLibrary::instance().calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].entry, u"tarnunzip"_s);
    EXPECT_EQ(calls[0].args, (QStringList{u""_s, u"-o"_s, Archive, u"*.*"_s, u"-x"_s,
                                          u"setup.ini"_s, u"-d"_s, u"/opt/app"_s}));
    EXPECT_EQ(calls[1].args, (QStringList{u""_s, u"-v"_s, Archive, u"*.*"_s}));
    // Like TZipEngine, the installer engine empties FilesToProcess after an operation.
    EXPECT_TRUE(engine.FilesToProcess().isEmpty());
}

// The installer's copy offers only what it needs from the decompression library.
template <typename Engine>
concept CanAdd = requires(Engine& e)
{
    e.Add(0);
};
template <typename Engine>
concept CanReadComment = requires(Engine& e)
{
    e.GetZipComment();
};
// Compile-time checks that TSetupZipEngine offers neither Add nor GetZipComment while TZipEngine
// offers both.
static_assert(CanAdd<TZipEngine> && CanReadComment<TZipEngine>);
static_assert(!CanAdd<TSetupZipEngine> && !CanReadComment<TSetupZipEngine>);

// Both engine types must publish the same seventeen properties, in this order and with these
// initial values.
TEST(ZipEngineProperties, PublishedInOrderWithTheirInitialValues)
{
    const std::vector<std::pair<const char*, QVariant>> expected{
        {"FilesToProcess", QStringList()},
        {"Compression", 6},
        {"ClearDisks", false},
        {"MoveFiles", false},
        {"MultidiskMode", false},
        {"ExtractDirectory", QString()},
        {"IncludeHiddenFiles", false},
        {"IncludeDirectoryEntries", false},
        {"IncludeVolumeLabel", false},
        {"Overwrite", QVariant::fromValue(zowAsk)},
        {"Recurse", false},
        {"Password", QString()},
        {"StoredExtensions", u".ZIP;.LZH;.ARC;.ARJ;.ZOO"_s},
        {"TempPath", QString()},
        {"UsePaths", true},
        {"UseTempFile", true},
        {"ZipFileName", QString()},
    };
    TZipEngine explorerEngine;
    TSetupZipEngine installerEngine;
    for (QObject* engine :
         {static_cast<QObject*>(&explorerEngine), static_cast<QObject*>(&installerEngine)}) {
        const QMetaObject& meta = *engine->metaObject();
        // QObject's own properties come first in the meta-object, so their count is subtracted
        // before comparing and used as the index offset below.
        ASSERT_EQ(meta.propertyCount() - QObject::staticMetaObject.propertyCount(),
                  static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const QMetaProperty property =
                meta.property(QObject::staticMetaObject.propertyCount() + static_cast<int>(i));
            EXPECT_STREQ(property.name(), expected[i].first);
            EXPECT_EQ(property.read(engine), expected[i].second) << expected[i].first;
        }
    }
    // FromDate and Abort are not among the published properties, so their initial values are
    // checked directly.
    EXPECT_EQ(explorerEngine.FromDate(), QDate(1980, 1, 1));
    EXPECT_FALSE(explorerEngine.Abort());

    // Compression is clamped to its maximum: 12 reads back as 9.
    explorerEngine.setCompression(12);
    EXPECT_EQ(explorerEngine.Compression(), 9);
}
