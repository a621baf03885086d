// Test, Fix and Update Archive Date through the window, on archives made by Info-ZIP zip and
// damaged on purpose; what Fix writes is checked with unzip -t.

#include "OperationsFixture.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>

using namespace Qt::StringLiterals;
using platform::BoxKind;

namespace {

// Fixture for Test, Fix and Update Archive Date: makeThree builds the sample archive, patch
// damages it on disk, and unzipTest checks what Fix wrote.
class ArchiveCheckTest : public OperationsFixture
{
protected:
    // Three stored entries, so their data can be found and damaged in the file.
    QString makeThree(const QString& name = u"three.zip"_s)
    {
        const QString stamp = u"200001011200"_s;
        // Each entry is a run of 3000 equal bytes that differs from the other two, so a search for
        // QByteArray(3000, '2') can land only in TWO.TXT's data.
        return makeArchive(name, {{u"ONE.TXT"_s, QByteArray(3000, '1'), stamp, true},
                                  {u"TWO.TXT"_s, QByteArray(3000, '2'), stamp, true},
                                  {u"THREE.TXT"_s, QByteArray(3000, '3'), stamp, true}});
    }
    // Reads the whole file, lets the callback edit it in memory, and writes it all back, so the
    // callback may also shorten the file (as the chop in the Fix cases does).
    static void patch(const QString& archive, const std::function<void(QByteArray&)>& change)
    {
        QByteArray bytes = readFile(archive);
        change(bytes);
        writeFile(archive, bytes);
    }
    // Returns unzip's exit code for a quiet test of every entry; the Fix test expects 0.
    static int unzipTest(const QString& archive)
    {
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-tq"_s, archive});
        unzip.waitForFinished();
        return unzip.exitCode();
    }
};

} // namespace

TEST_F(ArchiveCheckTest, TestSaysAllIsWellOrReportsTheDamageAndCloses)
{
    writeFile(path(u"src/X.TXT"_s), QByteArray(4000, 'x'));
    writeFile(path(u"src/Y.TXT"_s), "y");
    const QString seven = path(u"seven.zip"_s);
    run(sevenZip(), {u"a"_s, u"-tzip"_s, u"-bd"_s, seven, u"X.TXT"_s, u"Y.TXT"_s}, path(u"src"_s));
    const QString archive = makeThree();
    for (const QString& made : {seven, archive}) {
        SCOPED_TRACE(made.toStdString());
        openArchive(made);
        // Cleared so boxTexts holds only the boxes from this click.
        m_dialogs = {};
        form().TestZipfile1Click();
        EXPECT_EQ(m_dialogs.boxTexts(), QStringList{u"All files in the archive are OK."_s});
        // A clean test leaves the archive open and listed.
        EXPECT_EQ(form().engine().ZipFileName(), made);
        EXPECT_FALSE(captions().isEmpty());
        EXPECT_FALSE(form().Busy());
    }

    // One entry's data damaged: its warning names it as a failed test, then the result.
    patch(archive,
          [](QByteArray& bytes) { bytes[bytes.indexOf(QByteArray(3000, '2')) + 10] = 'x'; });
    // indexOf finds the first byte of TWO.TXT's data, and +10 changes its eleventh byte, so the
    // headers stay intact and only that entry's content no longer matches. The archive is opened
    // again because the file changed on disk.
    openArchive(archive);
    m_dialogs = {};
    form().TestZipfile1Click();
    const QStringList texts = m_dialogs.boxTexts();
    // Asserted first, so first() and last() below are separate boxes: the per-entry warning and
    // the result.
    ASSERT_GE(texts.size(), 2);
    EXPECT_TRUE(texts.first().startsWith(u"File \"TWO.TXT\" failed test: "_s))
        << texts.first().toStdString();
    EXPECT_EQ(texts.last(), u"Test failed - Errors in the archive."_s);
    EXPECT_EQ(m_dialogs.boxes().last().kind, BoxKind::Error);
    // A failed test closes the archive: no name, nothing listed.
    EXPECT_TRUE(form().engine().ZipFileName().isEmpty());
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_FALSE(form().Busy());
}

// A password set before the test is cleared first: the encrypted entry asks again, and one
// left unanswered is skipped, which the test reports as a partial success.
TEST_F(ArchiveCheckTest, TestClearsThePasswordSoEncryptedEntriesAskAgain)
{
    const QString plain = path(u"PLAIN.TXT"_s), secret = path(u"SECRET.TXT"_s);
    writeFile(plain, "plain");
    writeFile(secret, "secret");
    const QString archive = path(u"mixed.zip"_s);
    run(u"zip"_s, {u"-jq"_s, archive, plain});
    // Added with -P in a second run, so only SECRET.TXT is encrypted.
    run(u"zip"_s, {u"-jq"_s, u"-P"_s, u"pass"_s, archive, secret});
    openArchive(archive);
    form().engine().setPassword(u"pass"_s);
    int queries = 0;
    // Each dialog shown is counted and rejected, which leaves the password question unanswered.
    m_dialogs.driveDialog([&](QDialog&) {
        ++queries;
        return int(QDialog::Rejected);
    });
    form().TestZipfile1Click();
    // Only the encrypted entry asks, so exactly one query is expected.
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(form().engine().Password().isEmpty());
    ASSERT_FALSE(m_dialogs.boxTexts().isEmpty());
    EXPECT_EQ(m_dialogs.boxTexts().last(),
              u"All files tested in the archive are OK.\n(Some files were skipped)"_s);
    EXPECT_EQ(form().engine().ZipFileName(), archive);
    EXPECT_FALSE(form().Busy());
}

TEST_F(ArchiveCheckTest, FixMendsACutDirectoryAndSalvagesAroundGarbage)
{
    struct Case
    {
        const char* name;
        bool aggressive;
        std::function<void(QByteArray&)> damage;
        QStringList listed;
        QStringList boxes; // the dropped entry is named, and the result is a partial success
    };
    // Cut case: chop removes everything beyond 60 bytes past the first central header signature;
    // with that signature at offset i, i + 60 bytes remain. The first central header is cut
    // partway and the rest of the directory is gone, but all three local entries survive, so a
    // normal Fix keeps all three.
    const Case cases[] = {
        {"central directory cut",
         false,
         [](QByteArray& bytes) { bytes.chop(bytes.size() - bytes.indexOf("PK\x01\x02") - 60); },
         {u"ONE.TXT"_s, u"THREE.TXT"_s, u"TWO.TXT"_s},
         {u"The specified Zip file has been fixed."_s}},
        {"garbage in the middle entry",
         true,
         [](QByteArray& bytes) {
             const qsizetype two = bytes.indexOf(QByteArray(3000, '2'));
             // The 200 bytes replaced begin 20 before TWO.TXT's data, so they cover the end of its
             // local header and the first 180 bytes of its data.
             bytes.replace(two - 20, 200, QByteArray(200, '\x5a'));
         },
         {u"ONE.TXT"_s, u"THREE.TXT"_s},
         {u"<TWO.TXT>"_s, u"Some files were skipped while fixing."_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh archive for each case, because the damage is written into the file.
        const QString archive = makeThree();
        patch(archive, c.damage);
        openArchive(archive);
        m_dialogs = {};
        c.aggressive ? form().Agressive1Click() : form().Normal1Click();
        QStringList texts = m_dialogs.boxTexts();
        ASSERT_EQ(texts.size(), c.boxes.size()) << texts.join(u" | "_s).toStdString();
        // Only the skip warning's mention of TWO.TXT is checked, so it is swapped for a
        // placeholder before the whole list is compared.
        if (texts.size() == 2) { // the skip warning's wording belongs to the feedback
            EXPECT_TRUE(texts.first().contains(u"TWO.TXT"_s)) << texts.first().toStdString();
            texts.first() = u"<TWO.TXT>"_s;
        }
        EXPECT_EQ(texts, c.boxes);
        QStringList shown = captions();
        shown.sort();
        EXPECT_EQ(shown, c.listed);
        // Whatever Fix wrote must pass unzip's full test.
        EXPECT_EQ(unzipTest(archive), 0);
        EXPECT_FALSE(form().Busy());
    }
}

TEST_F(ArchiveCheckTest, FixOfAHopelessFileClosesItWithoutListing)
{
    const QString archive = makeThree();
    openArchive(archive);
    // Overwritten after opening, so the file holds no zip signature at all.
    writeFile(archive, QByteArray(5000, 'g'));
    int listings = 0;
    // The window's handler is kept, wrapped to count listings, and put back at the end, because
    // the wrapper refers to locals of this test.
    const TZipFileStatsEvent listing = form().engine().OnListing;
    form().engine().OnListing = [&](TCustomZipEngine& e, const TZipFileStats& s) {
        ++listings;
        listing(e, s);
    };
    m_dialogs = {};
    form().Normal1Click();
    EXPECT_EQ(m_dialogs.boxTexts(),
              QStringList{u"The specified Zip file is too corrupted to be fixed."_s});
    EXPECT_EQ(listings, 0);
    EXPECT_TRUE(form().engine().ZipFileName().isEmpty());
    EXPECT_FALSE(form().Busy());
    form().engine().OnListing = listing;
}

TEST_F(ArchiveCheckTest, UpdateDateTakesTheNewestEntrysDate)
{
    const QString archive = makeArchive(u"dated.zip"_s, {{u"OLD.TXT"_s, "o", u"200001011200"_s},
                                                         {u"NEW.TXT"_s, "n", u"200306151030"_s}});
    openArchive(archive);
    form().UpdateDate1Click();
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
    // The file's modification time becomes NEW.TXT's stamp, the newer of the two entries.
    EXPECT_EQ(QFileInfo(archive).lastModified(), QDateTime(QDate(2003, 6, 15), QTime(10, 30)));
    EXPECT_TRUE(control<QLabel>("StatusLb")->text().isEmpty());
    EXPECT_FALSE(form().Busy());
}
