/*
 * Runs the engine's Test, Fix and UpdateZipDate on the open archive, each inside a BusyScope, and
 * turns the engine's result into a verdict of success, warning or failure. Results named below get
 * their own information box, and every other result goes to ReportResult, whose verdict is
 * returned. Test and Fix end with RefreshContents, which lists the archive again or, when a bad
 * result closed it, empties the view.
 */
#include "operations/ArchiveCheckCommand.h"

#include "explorer/ExplorerServices.h"
#include "operations/BusyScope.h"
#include "operations/ZipFeedback.h"

using namespace Qt::StringLiterals;
using platform::BoxKind;

namespace operations {

namespace {

// Engine results the commands tell apart; any other value is passed to ReportResult.
enum : int { ResultOk = 0, ResultSkipped = 40, ResultTooDamaged = 110 };
enum : int { VerdictSuccess = 0, VerdictWarning = 1, VerdictFailed = 2 };

// Clears Testing however the test ends.
class TestingScope
{
public:
    explicit TestingScope(ZipFeedback& feedback) : m_feedback(feedback)
    {
        m_feedback.setTesting(true);
    }
    ~TestingScope() { m_feedback.setTesting(false); }
    TestingScope(const TestingScope&) = delete;
    TestingScope& operator=(const TestingScope&) = delete;

private:
    ZipFeedback& m_feedback;
};

} // namespace

int TestArchive(ExplorerServices& services, ZipFeedback& feedback)
{
    const QString archive = services.engine().ZipFileName();
    if (archive.isEmpty()) return VerdictFailed;
    BusyScope busy(services);
    services.SetArchive(archive); // saves an edited comment, clears password and multidisk
    services.setStatusText(u"Testing archive "_s + archive);
    int result = 0;
    {
        // Scoped so Testing is cleared, even when Test throws, before any result box appears.
        TestingScope testing(feedback);
        result = services.engine().Test();
        services.setProgress(0);
    }
    int verdict = VerdictSuccess;
    if (result == ResultOk) {
        services.ShowMessageDlg(u"All files in the archive are OK."_s, BoxKind::Information);
    } else if (result == ResultSkipped) {
        services.ShowMessageDlg(
            u"All files tested in the archive are OK.\n(Some files were skipped)"_s,
            BoxKind::Information);
        verdict = VerdictWarning;
    } else {
        // Any other result is reported and the archive closed, so the refresh below empties the
        // view instead of listing a failed archive.
        verdict = services.ReportResult(result, u"testing"_s);
        services.SetArchive(QString());
    }
    services.RefreshContents();
    return verdict;
}

int FixArchive(ExplorerServices& services, bool Aggressive)
{
    const QString archive = services.engine().ZipFileName();
    if (archive.isEmpty()) return VerdictFailed;
    // The archive is closed and then named again, so Fix works on the same file set anew.
    services.SetArchive(QString());
    BusyScope busy(services);
    services.SetArchive(archive);
    const int result = services.engine().Fix(Aggressive);
    services.setProgress(0);
    int verdict = VerdictSuccess;
    if (result == ResultOk) {
        services.ShowMessageDlg(u"The specified Zip file has been fixed."_s, BoxKind::Information);
    } else if (result == ResultTooDamaged) {
        services.ShowMessageDlg(u"The specified Zip file is too corrupted to be fixed."_s,
                                BoxKind::Information);
        services.SetArchive(QString());
        verdict = VerdictFailed;
    } else {
        verdict = services.ReportResult(result, u"fixing"_s);
    }
    // A closed archive is not listed again: this only empties the tree and the list, which
    // would otherwise go on showing entries of an archive no longer open.
    services.RefreshContents();
    return verdict;
}

int UpdateArchiveDate(ExplorerServices& services)
{
    if (services.engine().ZipFileName().isEmpty()) return VerdictFailed;
    BusyScope busy(services);
    services.setStatusText(u"Updating ZIP date."_s);
    // ReportResult turns the engine's code into the verdict; nothing is listed again, so the view
    // keeps its entries.
    const int verdict =
        services.ReportResult(services.engine().UpdateZipDate(), u"updating zip date"_s);
    services.setProgress(0);
    services.setStatusText(QString());
    return verdict;
}

} // namespace operations
