// How the engine answers the libraries' messages: events, records, buffers, Abort.
#include "FakeZipLibrary.h"
#include "zipengine/SetupZipEngine.h"
#include "zipengine/ZipEngine.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Returns a zero-filled record with only the name set. The name pointer must stay valid until the
// message has been sent.
tarn_stats statsFor(const char* name)
{
    tarn_stats stats{};
    stats.name = name;
    return stats;
}

// 2024-07-15 12:34:56 in DOS fields.
constexpr uint32_t DosTime =
    ((2024u - 1980u) << 25) | (7u << 21) | (15u << 16) | (12u << 11) | (34u << 5) | (56u / 2);

} // namespace

// Each message first pumps pending messages, then raises its event if it has one. Messages without
// an event still pump.
TEST(ZipEngineCallback, EachMessageRaisesItsEventAfterPendingMessages)
{
    RecordingLibraryScope recording;
    TZipEngine engine;
    QStringList raised;
    int pumped = 0;
    engine.setProcessPendingMessages([&] {
        ++pumped;
        raised << u"pump"_s;
    });
    auto stats = [&](const char* event) {
        return [&raised, event](TCustomZipEngine&, const TZipFileStats& s) {
            raised << QString::fromLatin1(event) + u' ' + s.FileName;
        };
    };
    engine.OnTesting = stats("testing");
    engine.OnExtracting = stats("extracting");
    engine.OnListing = stats("listing");
    engine.OnUpdating = stats("updating");
    engine.OnAdding = stats("adding");
    engine.OnStatus = stats("status");
    engine.OnDeleting = [&](TCustomZipEngine&, const QString& name) {
        raised << u"deleting "_s + name;
    };
    engine.OnFixing = [&](TCustomZipEngine&, const QString& name) {
        raised << u"fixing "_s + name;
    };
    engine.OnSkippingFile = [&](TCustomZipEngine&, const TZipSkipping& s) {
        raised << u"skipping %1 %2"_s.arg(s.FileName).arg(s.Reason);
    };
    engine.OnNewdisk = [&](TCustomZipEngine&, int disk) { raised << u"disk %1"_s.arg(disk); };

    // Messages 50, 60, 80, 1000, 1010 and 1030 carry stats records for the six stats events. 90
    // carries a record but raises nothing. 1020 and 1070 carry a bare name, 1060 a skip record and
    // 110 a disk number. 70 and the unknown 4242 only pump.
    FakeZipLibrary::instance().script = [](const LibraryCall&, Messenger& m) -> uint32_t {
        const std::pair<int32_t, const char*> statsMessages[] = {
            {50, "t"}, {60, "e"}, {80, "l"}, {1000, "u"}, {1010, "a"}, {1030, "s"}, {90, "done"}};
        for (const auto& [message, name] : statsMessages) {
            tarn_stats stats = statsFor(name);
            m.send(message, &stats);
        }
        char deleted[] = "d.txt";
        m.send(1020, deleted);
        char fixed[] = "f.txt";
        m.send(1070, fixed);
        // The expected list shows this skip reason arriving in the event as 2.
        tarn_skipping skipping{"k.txt", TARN_SKIP_BAD_CRC};
        m.send(1060, &skipping);
        int32_t disk = 3;
        m.send(110, &disk);
        int32_t count = 12;
        m.send(70, &count);
        m.send(4242, &count);
        return 0;
    };
    engine.setZipFileName(u"a.zip"_s);
    ASSERT_EQ(engine.Test(), 0);

    EXPECT_EQ(raised, (QStringList{u"pump"_s,
                                   u"testing t"_s,
                                   u"pump"_s,
                                   u"extracting e"_s,
                                   u"pump"_s,
                                   u"listing l"_s,
                                   u"pump"_s,
                                   u"updating u"_s,
                                   u"pump"_s,
                                   u"adding a"_s,
                                   u"pump"_s,
                                   u"status s"_s,
                                   u"pump"_s,
                                   u"pump"_s,
                                   u"deleting d.txt"_s,
                                   u"pump"_s,
                                   u"fixing f.txt"_s,
                                   u"pump"_s,
                                   u"skipping k.txt 2"_s,
                                   u"pump"_s,
                                   u"disk 3"_s,
                                   u"pump"_s,
                                   u"pump"_s}));
    // 13 pumps, from 7 stats messages, 4 event messages and 2 messages without an event. Every
    // message is answered 0.
    EXPECT_EQ(pumped, 13);
    EXPECT_EQ(FakeZipLibrary::instance().answers, std::vector<int32_t>(13, 0));
}

// Checks the record conversion. The UTF-8 name is decoded, sizes above 4 GiB (5,000,000,000 and
// 2^32) survive, the unknown attribute bit 0x100 is dropped, spare_flag 2 reads as true, and the
// comment is cut to its stated length of 5, giving "hello".
TEST(ZipEngineCallback, StatsRecordIsConverted)
{
    RecordingLibraryScope recording;
    TZipEngine engine;
    std::vector<TZipFileStats> seen;
    engine.OnListing = [&](TCustomZipEngine&, const TZipFileStats& s) { seen.push_back(s); };
    FakeZipLibrary::instance().script = [](const LibraryCall&, Messenger& m) -> uint32_t {
        tarn_stats stats = statsFor("Docs/\xc3\x84rger.TXT");
        stats.size = 5'000'000'000ull;
        stats.compressed_size = 4'300'000'000ull;
        stats.processed = 4'294'967'296ull;
        stats.attributes = TARN_ATTR_READONLY | TARN_ATTR_DIRECTORY | TARN_ATTR_ARCHIVE | 0x100;
        stats.dos_datetime = DosTime;
        stats.spare1 = -5;
        stats.ratio = 14;
        stats.progress = 100;
        stats.spare_byte = 7;
        stats.spare_flag = 2;
        stats.comment = "hello world";
        stats.comment_length = 5;
        m.send(80, &stats);
        // A nonzero mtime is preferred over the DOS field. DOS time stores seconds halved, so the
        // odd second in 1721046897 only survives through mtime.
        stats.mtime = 1721046897; // the exact time, odd second included
        m.send(80, &stats);
        return 0;
    };
    ASSERT_EQ(engine.List(), 0);
    ASSERT_EQ(seen.size(), 2u);

    const TZipFileStats& s = seen[0];
    EXPECT_EQ(s.FileName, u"Docs/Ärger.TXT"_s);
    EXPECT_EQ(s.Size, 5'000'000'000ull);
    EXPECT_EQ(s.CompressedSize, 4'300'000'000ull);
    EXPECT_EQ(s.Processed, 4'294'967'296ull);
    EXPECT_EQ(s.Attributes, zaReadOnly | zaDirectory | zaArchive);
    EXPECT_EQ(s.DateTime, QDateTime(QDate(2024, 7, 15), QTime(12, 34, 56)));
    EXPECT_EQ(s.Spare1, -5);
    EXPECT_EQ(s.Ratio, 14);
    EXPECT_EQ(s.Progress, 100);
    EXPECT_EQ(s.SpareByte, 7);
    EXPECT_TRUE(s.SpareFlag);
    EXPECT_EQ(s.Comment, u"hello"_s);
    EXPECT_EQ(seen[1].DateTime, QDateTime::fromSecsSinceEpoch(1721046897));
}

// The engine fills TZipReplace from the record (name and a Replace of 7) and starts NewName empty.
// It writes the handler's answer back into the library's buffer and decision.
TEST(ZipEngineCallback, ReplaceQuestionIsAnsweredThroughTheEvent)
{
    RecordingLibraryScope recording;
    TZipEngine engine;
    struct Answer
    {
        QString newName;
        quint8 replace;
    };
    // The second answer is 300 characters, so it must be cut to 255 bytes in the buffer.
    std::vector<Answer> answers{{u"renamed.txt"_s, 1}, {QString(300, u'n'), 0}};
    std::vector<TZipReplace> asked;
    engine.OnReplace = [&](TCustomZipEngine&, TZipReplace& r) {
        asked.push_back(r);
        // asked has just grown by one, so size minus 1 picks the answer for this question.
        r.NewName = answers[asked.size() - 1].newName;
        r.Replace = answers[asked.size() - 1].replace;
    };
    std::vector<std::pair<std::string, int>> written;
    FakeZipLibrary::instance().script = [&](const LibraryCall&, Messenger& m) -> uint32_t {
        for (int i = 0; i < 2; ++i) {
            char buffer[TARN_NAME_BUFFER + 8];
            std::memset(buffer, 'X', sizeof buffer);
            buffer[0] = '\0';
            tarn_replace replace{"old.txt", buffer, 7};
            m.send(10, &replace);
            written.emplace_back(std::string(buffer), replace.decision);
            // Bytes past TARN_NAME_BUFFER start as 'X'. Any change there means the engine wrote
            // beyond the buffer.
            EXPECT_EQ(buffer[TARN_NAME_BUFFER], 'X') << "wrote past the buffer";
        }
        return 0;
    };
    ASSERT_EQ(engine.Extract(0), 0);

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].FileName, u"old.txt"_s);
    EXPECT_TRUE(asked[0].NewName.isEmpty());
    EXPECT_EQ(asked[0].Replace, 7);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], std::make_pair(std::string("renamed.txt"), 1));
    EXPECT_EQ(written[1], std::make_pair(std::string(255, 'n'), 0));
}

// The password buffer takes at most 80 bytes and is never split inside a character. "a" followed
// by 41 "Ä" is 83 UTF-8 bytes, which keeps "a" plus 39 "Ä" (79 bytes) because a 40th would reach
// 81. The status moves from 1 to 2 only when a password is given.
TEST(ZipEngineCallback, PasswordQuestionIsAnsweredWithAtMost80Bytes)
{
    struct Case
    {
        const char* name;
        QString password; // the component's Password
        bool handler;     // OnPwdQuery assigned
        QString given;    // what the handler answers
        QString expected; // what the library's buffer holds afterwards
        int status;       // the status byte afterwards (it starts at 1)
        int queries;      // OnPwdQuery raised
    };
    const Case cases[] = {
        {"own password, cut", QString(100, u'p'), false, QString(), QString(80, u'p'), 2, 0},
        // The library asks only after Password failed: a handler is asked, not bypassed.
        {"own password failed, asked", QString(100, u'p'), true, u"other"_s, u"other"_s, 2, 1},
        {"asked", QString(), true, u"secret"_s, u"secret"_s, 2, 1},
        {"asked, long answer cut", QString(), true, QString(90, u'a'), QString(80, u'a'), 2, 1},
        {"two-byte character not split", QString(), true, u"a"_s + QString(41, u'Ä'),
         u"a"_s + QString(39, u'Ä'), 2, 1},
        {"nobody to ask", QString(), false, QString(), QString(), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLibraryScope recording;
        TZipEngine engine;
        engine.setPassword(c.password);
        int queries = 0;
        if (c.handler) {
            // The handler always sees an empty Password and Action 1, even when the component has
            // its own password.
            engine.OnPwdQuery = [&](TCustomZipEngine&, TZipPwdQuery& q) {
                ++queries;
                EXPECT_EQ(q.FileName, u"locked.txt"_s);
                EXPECT_TRUE(q.Password.isEmpty());
                EXPECT_EQ(q.Action, 1);
                q.Password = c.given;
                q.Action = 2;
            };
        }
        QString buffer;
        int status = -1;
        FakeZipLibrary::instance().script = [&](const LibraryCall&, Messenger& m) -> uint32_t {
            // Four spare bytes past TARN_PASSWORD_BUFFER act as an overrun sentinel.
            char bytes[TARN_PASSWORD_BUFFER + 4];
            std::memset(bytes, 'X', sizeof bytes);
            bytes[0] = '\0';
            tarn_password query{"locked.txt", bytes, 1};
            m.send(100, &query);
            EXPECT_EQ(bytes[TARN_PASSWORD_BUFFER], 'X') << "wrote past the buffer";
            buffer = QString::fromUtf8(static_cast<const char*>(bytes));
            status = query.status;
            return 0;
        };
        ASSERT_EQ(engine.Test(), 0);
        EXPECT_EQ(buffer, c.expected);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(queries, c.queries);
    }
}

// An Abort left set before List is cleared when the operation starts. Setting it in the handler
// answers 1 to that message, so the library returns 190 and Abort reads false again afterwards.
TEST(ZipEngineCallback, AbortStopsTheLibraryAndIsClearedAround)
{
    RecordingLibraryScope recording;
    TZipEngine engine;
    engine.OnListing = [&](TCustomZipEngine& sender, const TZipFileStats& s) {
        if (s.FileName == u"second"_s) sender.setAbort(true);
    };
    FakeZipLibrary::instance().script = [](const LibraryCall&, Messenger& m) -> uint32_t {
        for (const char* name : {"first", "second"}) {
            tarn_stats stats = statsFor(name);
            // A nonzero answer tells the script to stop, as a real library would, returning 190.
            if (m.send(80, &stats) == 1) return 190;
        }
        return 0;
    };
    engine.setAbort(true); // left over from before: must not stop the next operation
    EXPECT_EQ(engine.List(), 190);
    EXPECT_EQ(FakeZipLibrary::instance().answers, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(engine.Abort());
}

// The archive comment passes through one buffer shared by every TZipEngine. Writing cuts it to 255
// characters: 200 "Ä" plus 55 "z" makes 455 UTF-8 bytes, and given is set to 1.
TEST(ZipEngineCallback, ArchiveCommentTravelsThroughTheSharedBuffer)
{
    RecordingLibraryScope recording;
    FakeZipLibrary& library = FakeZipLibrary::instance();
    TZipEngine reader;
    TZipEngine other;

    // Written comment: cut to 255 characters, handed over on message 140.
    QString asked;
    int length = -1;
    int given = 0;
    library.script = [&](const LibraryCall&, Messenger& m) -> uint32_t {
        std::vector<char> buffer(TARN_COMMENT_BUFFER, 'X');
        tarn_comment_wanted wanted{buffer.data(), 0, 0};
        m.send(140, &wanted);
        asked = QString::fromUtf8(buffer.data(), wanted.length);
        length = wanted.length;
        given = wanted.given;
        return 0;
    };
    reader.setFilesToProcess({u"kept"_s});
    EXPECT_EQ(reader.SetZipComment(QString(200, u'Ä') + QString(100, u'z')), 0);
    EXPECT_EQ(asked, QString(200, u'Ä') + QString(55, u'z'));
    EXPECT_EQ(length, 200 * 2 + 55);
    EXPECT_EQ(given, 1);
    // Unlike every other operation, writing the comment leaves FilesToProcess as it was.
    EXPECT_EQ(reader.FilesToProcess(), QStringList{u"kept"_s});

    // Read comment: delivered on message 130, cut to 255 characters.
    auto deliver = [&](QByteArray text, uint32_t result) {
        library.script = [text, result](const LibraryCall&, Messenger& m) -> uint32_t {
            // A null text sends no message, so GetZipComment falls back to whatever the shared
            // buffer already holds.
            if (!text.isNull()) {
                tarn_comment_delivered delivered{text.constData(),
                                                 static_cast<uint16_t>(text.size())};
                m.send(130, &delivered);
            }
            return result;
        };
    };
    deliver("Release 1.2", 0);
    EXPECT_EQ(reader.GetZipComment(), u"Release 1.2"_s);
    deliver(QByteArray(300, 'c'), 0);
    EXPECT_EQ(reader.GetZipComment(), QString(255, u'c'));

    // The buffer is the unit's, not the instance's, and reading does not clear it.
    deliver("Shared", 0);
    EXPECT_EQ(reader.GetZipComment(), u"Shared"_s);
    deliver(QByteArray(), 0);
    // The other engine sees the comment read by the reader, because the buffer belongs to the unit
    // and is not cleared on reading.
    EXPECT_EQ(other.GetZipComment(), u"Shared"_s);
    // Constructing a new engine clears the shared buffer, so the next read without a delivery
    // returns an empty string.
    TZipEngine created;
    EXPECT_EQ(other.GetZipComment(), QString());

    // With no comment delivered and a result of 110, GetZipComment returns the error text in place
    // of a comment.
    deliver(QByteArray(), 110);
    EXPECT_EQ(created.GetZipComment(), u"Error #110"_s);
}

// The handler's 300-character comment is cut to the 255-byte buffer, and the length field is set
// to match.
TEST(ZipEngineCallback, EntryCommentIsAskedThroughTheEvent)
{
    RecordingLibraryScope recording;
    TZipEngine engine;
    engine.OnFileComment = [](TCustomZipEngine&, TZipFileComment& c) {
        EXPECT_EQ(c.FileName, u"a.txt"_s);
        c.Comment = QString(300, u'k');
    };
    std::string comment;
    FakeZipLibrary::instance().script = [&](const LibraryCall&, Messenger& m) -> uint32_t {
        char buffer[255];
        tarn_entry_comment request{"a.txt", buffer, 0};
        m.send(120, &request);
        comment.assign(buffer, request.length);
        return 0;
    };
    ASSERT_EQ(engine.Add(0), 0);
    EXPECT_EQ(comment, std::string(255, 'k'));
}

// After the handler throws, the engine answers 1 to that message and to later ones without raising
// the event again. It rethrows once the library returns, and still empties FilesToProcess and
// clears Abort.
TEST(ZipEngineCallback, HandlerExceptionStopsTheLibraryAndReachesTheCaller)
{
    RecordingLibraryScope recording;
    TZipEngine engine;
    int raised = 0;
    engine.OnListing = [&](TCustomZipEngine&, const TZipFileStats&) {
        ++raised;
        throw std::runtime_error("handler failed");
    };
    FakeZipLibrary::instance().script = [](const LibraryCall&, Messenger& m) -> uint32_t {
        tarn_stats stats = statsFor("a");
        m.send(80, &stats);
        m.send(80, &stats); // a library that does not stop at once
        return 190;
    };
    engine.setFilesToProcess({u"*"_s});
    EXPECT_THROW(engine.List(), std::runtime_error);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(FakeZipLibrary::instance().answers, (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(engine.FilesToProcess().isEmpty());
    EXPECT_FALSE(engine.Abort());

    // Without a handler the next List answers 0 again and passes through the library's 190, so no
    // state is left over from the exception.
    engine.OnListing = nullptr;
    EXPECT_EQ(engine.List(), 190);
    EXPECT_EQ(FakeZipLibrary::instance().answers, (std::vector<int32_t>{0, 0}));
}

// The installer engine lowers only the ASCII letters of entry names, in listing and skip events
// alike: "ÄB.TXT" becomes "Äb.txt". TZipEngine passes the names unchanged.
TEST(ZipEngineCallback, InstallerVariantLowersOnlyAsciiLettersOfEntryNames)
{
    RecordingLibraryScope recording;
    FakeZipLibrary::instance().script = [](const LibraryCall&, Messenger& m) -> uint32_t {
        tarn_stats stats = statsFor("\xc3\x84"
                                    "B.TXT");
        m.send(80, &stats);
        tarn_skipping skipping{"DIR/\xc3\x84"
                               "B.TXT",
                               TARN_SKIP_PASSWORD};
        m.send(1060, &skipping);
        return 0;
    };
    // Takes the shared base type so both engines run through the same handlers.
    auto run = [](TCustomZipEngine& engine, auto operation) {
        QStringList names;
        engine.OnListing = [&](TCustomZipEngine&, const TZipFileStats& s) { names << s.FileName; };
        engine.OnSkippingFile = [&](TCustomZipEngine&, const TZipSkipping& s) {
            names << s.FileName;
        };
        operation();
        return names;
    };
    TSetupZipEngine installer;
    EXPECT_EQ(run(installer, [&] { installer.List(); }),
              (QStringList{u"Äb.txt"_s, u"dir/Äb.txt"_s}));
    TZipEngine explorer;
    EXPECT_EQ(run(explorer, [&] { explorer.List(); }), (QStringList{u"ÄB.TXT"_s, u"DIR/ÄB.TXT"_s}));
}
