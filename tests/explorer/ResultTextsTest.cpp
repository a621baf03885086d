// Engine results as the explorer reports them: every code's text, box and verdict, shown through
// the window's message box routine, and the missing-library text on the first listing.

#include "ExplorerFixture.h"
#include "explorer/TDetailListView.h"

#include <QTemporaryDir>
#include <QWindow>

using namespace Qt::StringLiterals;
using platform::BoxButtons;
using platform::BoxKind;
using testsupport::ShownBox;

namespace {

// Records, for each box, whether the window was kept above other windows while it showed.
class TopMostWatch : public testsupport::RecordingDialogHandler
{
public:
    // Keeps only a reference to the window, so a watch must not outlive the form it was built
    // from; here both live to the end of the same test.
    explicit TopMostWatch(const QWidget& window) : m_window(window) {}
    // Samples the window's stay-on-top flag before passing the request to the recording base, so
    // each entry of topMostWhileShown lines up by index with the box recorded in boxes(). A window
    // without a native handle counts as not on top.
    platform::BoxAnswer messageBox(const platform::MessageBoxRequest& request) override
    {
        const QWindow* handle = m_window.windowHandle();
        // & binds tighter than &&, so the flag is tested only once a handle exists, and the QFlags
        // result converts to bool.
        topMostWhileShown << (handle != nullptr && handle->flags() & Qt::WindowStaysOnTopHint);
        return RecordingDialogHandler::messageBox(request);
    }
    // One entry per messageBox call, appended in display order; the test reads last() straight
    // after each box it expects.
    QList<bool> topMostWhileShown;

private:
    const QWidget& m_window;
};

} // namespace

// Adds nothing to the fixture; it only gives these tests their own suite name.
class ResultTextsTest : public ExplorerFixture
{
};

TEST_F(ResultTextsTest, EveryCodeShowsItsTextAndReturnsItsVerdict)
{
    // One row per result code: the code and operation passed to ReportResult, the verdict it must
    // return, and the box it must show, if any.
    struct Case
    {
        int code;
        QString operation;
        // The rows use 0, 1 and 2, and the verdict does not follow the box kind. For example, 190
        // shows an Information box yet returns 2, while 40 shows a box and returns 1.
        int verdict;
        BoxKind kind;
        QString text; // empty: no box
    };
    // Shared by 110 and 160. Unlike the memory, disk-full and abort texts, it does not name the
    // operation.
    const QString corrupted = u"The archive file is corrupted. Try using the Fix option on it."_s;
    // -3 and 0 return 0 without a box, and 10, 30 and 140 return 1 without one. 430 and the
    // unlisted 9999 show the same sentence with their operation put in.
    const QList<Case> cases{
        {-3, u"adding"_s, 0, BoxKind::Information, {}},
        {0, u"adding"_s, 0, BoxKind::Information, {}},
        {10, u"testing"_s, 1, BoxKind::Information, {}},
        {30, u"testing"_s, 1, BoxKind::Information, {}},
        {40, u"extracting"_s, 1, BoxKind::Information,
         u"Some files were skipped while extracting."_s},
        {100, u"adding"_s, 2, BoxKind::Error, u"Could not find the archive file."_s},
        {110, u"testing"_s, 2, BoxKind::Error, corrupted},
        {120, u"deleting"_s, 2, BoxKind::Error, u"Ran out of memory while deleting."_s},
        {140, u"fixing"_s, 1, BoxKind::Information, {}},
        {150, u"adding"_s, 2, BoxKind::Error, u"Disk full while adding."_s},
        {160, u"extracting"_s, 2, BoxKind::Error, corrupted},
        {180, u"adding"_s, 2, BoxKind::Error,
         u"Another application is currently performing a similar task. Wait until the other "
         "application has completed its operation."_s},
        {190, u"extracting"_s, 2, BoxKind::Information, u"The extracting operation was aborted."_s},
        {200, u"testing"_s, 2, BoxKind::Error, u"Test failed - Errors in the archive."_s},
        {210, u"testing"_s, 2, BoxKind::Error, u"No files ended up being tested in the archive."_s},
        {240, u"reading archive contents"_s, 2, BoxKind::Error,
         u"The TARNZIP or the TARNUNZIP library file could not be found."_s},
        {280, u"adding"_s, 2, BoxKind::Error, u"Problem with the temporary file."_s},
        {350, u"deleting"_s, 2, BoxKind::Error, u"Attempt to remove parent directory."_s},
        {370, u"adding"_s, 2, BoxKind::Error,
         u"Names repeated in archive after discarding pathnames."_s},
        {380, u"updating zip date"_s, 2, BoxKind::Error,
         u"Could not update the Zip archive date. Archive only contains directories or is "
         "empty."_s},
        {400, u"adding"_s, 2, BoxKind::Error,
         u"Could not access the Zip file or one of the files to process."_s},
        {410, u"extracting"_s, 2, BoxKind::Error,
         u"Attempt to work with a multiple-disk Zip archive, but not in multidisk mode."_s},
        {430, u"adding"_s, 2, BoxKind::Error,
         u"An error occured while adding the specified files."_s},
        {9999, u"fixing"_s, 2, BoxKind::Error,
         u"An error occured while fixing the specified files."_s},
    };

    // The watch becomes the dialog handler before the window is shown. Stay-on-top is set after
    // show, so a handle exists for both the watch and the loop to read.
    TExploreForm& window = newForm();
    TopMostWatch watch(window);
    testsupport::ScopedDialogHandler installed(watch);
    window.show();
    window.setStayOnTop(true);
    // Each row counts boxes before and after its single ReportResult call, so a box from an
    // earlier row is never credited to a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        const qsizetype shown = watch.boxes().size();
        EXPECT_EQ(window.ReportResult(c.code, c.operation), c.verdict);
        if (c.text.isEmpty()) {
            EXPECT_EQ(watch.boxes().size(), shown);
            continue;
        }
        // ASSERT ends the test here, so last() is never read from a box that belongs to another
        // row.
        ASSERT_EQ(watch.boxes().size(), shown + 1);
        EXPECT_EQ(watch.boxes().last(), (ShownBox{c.kind, BoxButtons::Ok, u"Win Tarn"_s, c.text}));
        // The flag sampled inside messageBox must be off, meaning the window gives up stay-on-top
        // while the box is up.
        EXPECT_FALSE(watch.topMostWhileShown.last()) << "the box must not hide behind the window";
        // Read through the live handle after the call returns: the window is back on top once the
        // box has gone.
        EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    }
}

// Libraries are loaded only when an archive is first listed. An empty library folder therefore
// gives no box when the form is built, and exactly one on RefreshContents.
TEST_F(ResultTextsTest, MissingLibraryIsReportedOnTheFirstListing)
{
    const QString archive = makeExampleArchive();
    // The XXXXXX in the template is replaced by random characters. The folder is created empty
    // under the fixture's test folder and removed when the object goes.
    QTemporaryDir noLibraries(path(u"nolibs-XXXXXX"_s));
    // Called on the class, so it affects every engine created afterwards. The test sets it back to
    // the build's library folder before its second listing.
    TCustomZipEngine::setLibraryDirectory(noLibraries.path());
    TExploreForm& window = newForm();
    EXPECT_TRUE(m_dialogs.boxes().isEmpty()) << "nothing is loaded before it is needed";
    window.SetArchive(archive);
    window.RefreshContents();
    EXPECT_EQ(
        m_dialogs.boxes(),
        (QList<ShownBox>{{BoxKind::Error, BoxButtons::Ok, u"Win Tarn"_s,
                          u"The TARNZIP or the TARNUNZIP library file could not be found."_s}}));
    // The failed listing leaves the tree holding only the archive's own node.
    EXPECT_EQ(treeDump(), u"EXAMPLE.ZIP\n"_s);

    // Once the library is there, the next listing works.
    TCustomZipEngine::setLibraryDirectory(QStringLiteral(WINTARN_ZIPLIB_DIR));
    // The same window, listed again with the libraries reachable: no second box appears, and the
    // three entries are shown.
    window.RefreshContents();
    EXPECT_EQ(m_dialogs.boxes().size(), 1);
    EXPECT_EQ(list().count(), 3);
}
