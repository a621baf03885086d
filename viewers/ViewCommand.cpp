/*
 * Runs the View command and list double-clicks. Both routes extract the entry to the private
 * folder with extractForViewing, then open the copy with a program or show it in the internal text
 * viewer. The View command asks how through tAssocViewer. A double-click decides from the
 * extension's association. When no usable program is found, the user is asked whether to fall back
 * to the text viewer.
 */
#include "viewers/ViewCommand.h"

#include "explorer/ExplorerServices.h"
#include "platform/FileTypes.h"
#include "platform/Launcher.h"
#include "platform/Paths.h"
#include "viewers/TASCIIViewer.h"
#include "viewers/TATShell.h"
#include "viewers/TViewForm.h"
#include "viewers/TempExtraction.h"
#include "viewers/tAssocViewer.h"

#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

namespace viewers {

namespace {

constexpr int ViewHelpContext = 1024;

// Extracts the entry into the private folder; the copy's path, or empty when that failed.
QString extractForViewing(ExplorerServices& services, const ExplorerListItem& item)
{
    const QString folder = services.TempDir();
    // A missing or unset private folder yields an empty result, so the callers open nothing.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    // Busy is switched off for the extraction and back on after it, in that order.
    services.SetBusy(false);
    const int code = ExtractFlat(services, {item.fullName()}, folder);
    services.SetBusy(true);
    // Code 0 is success. The copy is expected under the item's caption, as the flat extraction
    // names it.
    return code == 0 ? folder + u'/' + item.caption : QString();
}

void viewInTextViewer(ExplorerServices& services, const ViewerSetup& setup,
                      const ExplorerListItem& item)
{
    const QString file = extractForViewing(services, item);
    if (!file.isEmpty()) ShowTextViewer(services, setup.SettingsKey, file, item.caption);
}

void viewWithProgram(ExplorerServices& services, const ExplorerListItem& item,
                     const QString& program)
{
    const QString file = extractForViewing(services, item);
    if (file.isEmpty()) return;
    // A bare program name is resolved through the PATH, while a text containing '/' is used as the
    // path itself.
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    platform::OpenWithShell(path, QStringList{file}, QString(), platform::ShowState::Normal,
                            services.mainWindow());
}

void offerTextViewer(ExplorerServices& services, const ViewerSetup& setup,
                     const ExplorerListItem& item, const QString& question)
{
    // Only a Yes answer opens the text viewer. No does nothing more.
    if (services.ShowMessageDlg(question, BoxKind::Confirmation, BoxButtons::YesNo) ==
        BoxAnswer::Yes)
        viewInTextViewer(services, setup, item);
}

// The program the View dialog offers first: the desktop's application for plain text.
QString defaultUserProgram()
{
    // Only the ".txt" extension of "a.txt" matters here, as it asks for the plain-text program.
    return platform::FileTypes::instance().defaultProgramFor(u"a.txt"_s);
}

} // namespace

void ShowTextViewer(ExplorerServices& services, const QString& settingsKey, const QString& file,
                    const QString& name)
{
    // The viewer keeps its own settings in the "Internal Viewer" subkey of the given key.
    TASCIIViewer viewer(platform::Registry(), settingsKey + u"\\Internal Viewer"_s,
                        services.mainWindow());
    viewer.setWindowTitle(viewer.windowTitle() + u" : "_s + name);
    viewer.LoadFromFile(file);
    services.ShowDialog(viewer);
}

void View2Click(ExplorerServices& services, const ViewerSetup& setup)
{
    // A selection is required, but the focused item is the one viewed.
    if (services.SelectedListItems().isEmpty()) return;
    const ExplorerListItem item = services.FocusedListItem();
    if (!item.isFile()) return;
    const QString name = platform::FileNamePart(item.fullName());
    if (name.isEmpty()) return;

    tAssocViewer viewer(platform::Registry(), setup.SettingsKey, services.mainWindow());
    viewer.UserProgram = defaultUserProgram();
    viewer.HelpContext = ViewHelpContext;
    viewer.HelpButton = false;
    // The dialog's help context number is ignored, and the View topic is always opened, when a
    // Help callback is set.
    viewer.Help = [&setup](int) {
        if (setup.Help) setup.Help(ViewHelpTopic);
    };
    // Showing the dialog goes through the services, so the main window can adjust itself around
    // it.
    viewer.ShowModal = [&services](QDialog& dialog) { return services.ShowDialog(dialog); };
    viewer.Filename = item.fullName();
    viewer.Caption = u"View "_s + name;
    if (!viewer.Execute()) return;

    switch (viewer.ViewType) {
    // FoundProgram is "Program" when nothing was found, and that name is then unlikely to pass the
    // file check.
    case tViewType::vtAssoc:
        if (QFileInfo(viewer.FoundProgram()).isFile())
            viewWithProgram(services, item, viewer.FoundProgram());
        else
            offerTextViewer(services, setup, item, NoViewerQuestion);
        break;
    case tViewType::vtInternal:
        viewInTextViewer(services, setup, item);
        break;
    case tViewType::vtUser:
        // The typed program is checked again here, because the dialog accepts any text.
        if (TViewForm::ProgramExists(viewer.UserProgram))
            viewWithProgram(services, item, viewer.UserProgram);
        else
            offerTextViewer(services, setup, item, NoProgramQuestion);
        break;
    }
}

void OpenListFile(ExplorerServices& services, const ViewerSetup& setup,
                  const ExplorerListItem& item)
{
    // Items with fewer than two detail columns are ignored.
    if (item.details.size() < 2) return;
    TATShell shell;
    shell.setExtension(platform::ExtensionPart(item.fullName()));
    const QString program = shell.GetAssociatedProgram();
    const QString extension = platform::ExtensionPart(item.fullName()).toUpper();
    // .EXE and .HLP entries go to the shell even without an association, and anything else without
    // one gets the text-viewer offer.
    if (program.isEmpty() && extension != u".EXE"_s && extension != u".HLP"_s) {
        offerTextViewer(services, setup, item, NoViewerQuestion);
        return;
    }
    // The extracted copy itself is handed to the shell, which picks the program.
    const QString file = extractForViewing(services, item);
    if (!file.isEmpty())
        platform::OpenWithShell(file, QStringList(), QString(), platform::ShowState::Normal,
                                services.mainWindow());
}

} // namespace viewers
