#include "shell/CommandLine.h"

#include "explorer/ExplorerServices.h"
#include "platform/Paths.h"
#include "shell/ArchiveType.h"
#include "shell/EmptyArchive.h"
#include "widgets/TBrowseDirectoryDlg.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

namespace shell {

namespace {

constexpr int VerdictSuccess = 0;
constexpr int VerdictNothingDone = 1;

bool namesFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// A path with blanks that reached us in pieces: the pieces are joined, one after the other,
// until the text names a file or every parameter is used.
void joinSplitPath(QStringList& list)
{
    if (list.isEmpty() || namesFile(list.first())) return;
    QString joined = list.first();
    for (qsizetype next = 1; next < list.size(); ++next) {
        joined += u' ' + list[next];
        if (namesFile(joined)) break;
    }
    list.first() = joined;
}

// Asks whether a zip archive named on the command line goes into the archive that is open.
// False when the person cancels.
bool askInsertIntoOpenArchive(ExplorerServices& services, const QString& archive)
{
    const QString open = services.engine().ZipFileName();
    if (open.isEmpty() || open.toUpper() == archive.toUpper()) return true;
    const BoxAnswer answer =
        services.ShowMessageDlg(u"Insert dropped archive \""_s + archive + u"\" into \""_s +
                                    platform::FileNamePart(open) + u'"',
                                BoxKind::Confirmation, BoxButtons::YesNoCancel);
    if (answer == BoxAnswer::Cancel) return false;
    services.setForceAdd(answer == BoxAnswer::Yes);
    return true;
}

// An empty archive is opened afresh, ready for adding; actions that read the archive have
// nothing to work on. The file itself stays: the engine adds to an empty archive as to any
// other, and removing it would make the person's file vanish when nothing gets added.
void openEmptyArchive(ExplorerServices& services, const QString& archive, const QString& action)
{
    services.engine().setPassword(QString());
    services.SetArchive(archive);
    services.RefreshContents();
    if (action == SwitchTest || action == SwitchFix || action == SwitchUpdateDate ||
        action == SwitchExtract)
        services.ShowMessageDlg(u"The archive "_s + archive + u" contains no files."_s,
                                BoxKind::Information);
}

int runAction(ExplorerServices& services, const QString& action, const CommandLineActions& actions)
{
    if (action == SwitchAddFiles) return actions.AddFiles();
    if (action == SwitchExtract) return ExtractAllTo(services);
    if (action == SwitchTest) return actions.Test();
    if (action == SwitchFix) return actions.Fix();
    if (action == SwitchUpdateDate) {
        const int verdict = actions.UpdateDate();
        // Only a date that was set is reported as set.
        if (verdict != 2)
            services.ShowMessageDlg(
                u"Archives modified date is now the same as newest contained file."_s,
                BoxKind::Information);
        return verdict;
    }
    return VerdictSuccess; // the drop window has already had the files
}

} // namespace

CommandLineRequest ParseCommandLine(const QStringList& parameters)
{
    static const QStringList switches{SwitchExtract, SwitchAddFiles,   SwitchTest,
                                      SwitchFix,     SwitchUpdateDate, SwitchDrop};
    CommandLineRequest request;
    request.Files = parameters;
    for (qsizetype i = 1; i < request.Files.size(); ++i) {
        if (switches.contains(request.Files[i])) {
            request.Action = request.Files.takeAt(i);
            break;
        }
    }
    joinSplitPath(request.Files);
    return request;
}

void HandleCommandLine(ExplorerServices& services, const QStringList& parameters,
                       const CommandLineActions& actions)
{
    services.setForceAdd(false);
    const CommandLineRequest request = ParseCommandLine(parameters);
    if (request.Action == SwitchDrop) services.setForceAdd(true);

    if (!request.Files.isEmpty()) {
        const QString& first = request.Files.first();
        if (GetArchiveType(first) != akZip) {
            services.AddDroppedFiles(request.Files);
        } else {
            // The window stays whenever the handler ends before the action: a hidden program
            // nobody can reach would otherwise never end.
            if (!askInsertIntoOpenArchive(services, first)) {
                actions.ShowWindow();
                return;
            }
            // Only a real empty archive is started afresh; any other small file is opened
            // (and its damage reported), never deleted.
            if (IsEmptyArchive(first)) {
                openEmptyArchive(services, first, request.Action);
                actions.ShowWindow();
                return;
            }
            services.AddDroppedFiles(request.Files);
        }
    }
    services.RefreshContents();

    if (request.Action.isEmpty()) {
        actions.ShowWindow();
        return;
    }
    actions.HideWindow();
    actions.Quit(runAction(services, request.Action, actions));
}

int ExtractAllTo(ExplorerServices& services)
{
    if (services.ListItems().isEmpty()) return VerdictNothingDone;
    TZipEngine& engine = services.engine();
    TBrowseDirectoryDlg browser(services.mainWindow());
    browser.setObjectName(u"BrowseDirectory"_s);
    browser.setTitle(u"Browse for Folder"_s);
    browser.setWindowTitle(u"Select folder to extract all files to"_s);
    browser.setSelectedFolder(
        platform::RemoveTrailingSeparator(platform::FolderPart(engine.ZipFileName())));
    if (services.ShowDialog(browser) != QDialog::Accepted) return VerdictNothingDone;
    const QString folder = browser.selectedFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return VerdictNothingDone;

    engine.setFilesToProcess({u"*.*"_s});
    engine.setUsePaths(true);
    engine.setExtractDirectory(folder);
    engine.setOverwrite(zowAsk);
    QCoreApplication::processEvents();
    services.SetBusy(false);
    const int verdict = services.ReportResult(engine.Extract(0), u"extracting"_s);
    services.setProgress(0);
    services.SetBusy(true);
    return verdict;
}

} // namespace shell
