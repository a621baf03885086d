// The explorer's reading of result codes: one box at most, and the verdict its callers act on.
#include "zipengine/ZipResult.h"

#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using platform::BoxKind;

namespace {

// One box the reporter asked for; the defaulted == compares kind and exact text, so EXPECT_EQ can
// check a whole box at once.
struct Shown
{
    BoxKind kind;
    QString text;
    bool operator==(const Shown&) const = default;
};

// One row of the table: the result code, the operation name handed to ReportZipResult, the box
// expected (nullopt means none may appear) and the verdict it must return.
struct ResultCase
{
    int code;
    const char* operation;
    std::optional<Shown> box;
    int verdict;
};

// Shared by 110 and 160, so fixing and deleting report the same corrupted-archive text.
const QString Corrupted = u"The archive file is corrupted. Try using the Fix option on it."_s;

} // namespace

TEST(ZipResult, EveryCodeGivesItsTextBoxAndVerdict)
{
    const auto error = [](QString text) { return Shown{BoxKind::Error, text}; };
    const auto information = [](QString text) { return Shown{BoxKind::Information, text}; };
    // Verdict 0 only for 0 and -3, verdict 1 for 10, 30, 40 and 140, verdict 2 for all others,
    // including 190 even though its box is informational. Codes with no text of their own, such as
    // 20, 430, 500 and 65535, get "An error occured while <operation> the specified files." with
    // the operation spliced in verbatim, e.g. "updating zip date".
    const ResultCase cases[] = {
        {0, "adding", std::nullopt, 0},
        {-3, "adding", std::nullopt, 0},
        {10, "adding", std::nullopt, 1},
        {30, "extracting", std::nullopt, 1},
        {40, "extracting", information(u"Some files were skipped while extracting."_s), 1},
        {100, "testing", error(u"Could not find the archive file."_s), 2},
        {110, "fixing", error(Corrupted), 2},
        {120, "adding", error(u"Ran out of memory while adding."_s), 2},
        {140, "deleting", std::nullopt, 1},
        {150, "adding", error(u"Disk full while adding."_s), 2},
        {160, "deleting", error(Corrupted), 2},
        {180, "adding",
         error(u"Another application is currently performing a similar task. Wait until the "
               u"other application has completed its operation."_s),
         2},
        {190, "extracting", information(u"The extracting operation was aborted."_s), 2},
        {200, "testing", error(u"Test failed - Errors in the archive."_s), 2},
        {210, "testing", error(u"No files ended up being tested in the archive."_s), 2},
        {240, "reading archive contents",
         error(u"The TARNZIP or the TARNUNZIP library file could not be found."_s), 2},
        {280, "deleting", error(u"Problem with the temporary file."_s), 2},
        {350, "adding", error(u"Attempt to remove parent directory."_s), 2},
        {370, "adding", error(u"Names repeated in archive after discarding pathnames."_s), 2},
        {380, "updating zip date",
         error(u"Could not update the Zip archive date. Archive only contains directories or is "
               u"empty."_s),
         2},
        {400, "adding", error(u"Could not access the Zip file or one of the files to process."_s),
         2},
        {410, "reading archive contents",
         error(u"Attempt to work with a multiple-disk Zip archive, but not in multidisk mode."_s),
         2},
        {430, "adding", error(u"An error occured while adding the specified files."_s), 2},
        {20, "testing", error(u"An error occured while testing the specified files."_s), 2},
        {500, "updating zip date",
         error(u"An error occured while updating zip date the specified files."_s), 2},
        {65535, "fixing", error(u"An error occured while fixing the specified files."_s), 2},
    };
    for (const ResultCase& c : cases) {
        // Tags any failure with the row's code, since every row runs inside this one test.
        SCOPED_TRACE(c.code);
        std::vector<Shown> shown;
        const int verdict = ReportZipResult(c.code, QString::fromLatin1(c.operation),
                                            [&](BoxKind kind, const QString& text) {
                                                shown.push_back({kind, text});
                                            });
        EXPECT_EQ(verdict, c.verdict);
        if (c.box) {
            // Exactly one call to the message function is allowed for a code that has a box; a
            // second call fails here.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], *c.box);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

// With no message function given, ReportZipResult must show its box through whatever dialog
// handler is installed; ScopedDialogHandler installs the recording one for this test's scope.
TEST(ZipResult, WithoutMessageFunctionBoxesGoThroughTheDialogService)
{
    testsupport::RecordingDialogHandler dialogs;
    testsupport::ScopedDialogHandler installed(dialogs);
    // 190 produces the aborted box with verdict 2, while 140 produces verdict 1 and no box, so
    // exactly one box is recorded.
    EXPECT_EQ(ReportZipResult(190, u"adding"_s), 2);
    EXPECT_EQ(ReportZipResult(140, u"adding"_s), 1);

    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Information);
    // Result boxes offer only an OK button.
    EXPECT_EQ(dialogs.boxes()[0].buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(dialogs.boxes()[0].text, u"The adding operation was aborted."_s);
}
