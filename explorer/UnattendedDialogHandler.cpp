/*
 * Gives dialogs fixed answers for runs that have no person at the screen. Message boxes are echoed
 * to standard error and answered according to their button set. Folder browsers are the only
 * dialogs that can be accepted, and only with the folder named in an environment variable.
 */
#include "explorer/UnattendedDialogHandler.h"

#include "widgets/TBrowseDirectoryDlg.h"

#include <QDialog>
#include <cstdio>

using platform::BoxAnswer;
using platform::BoxButtons;

BoxAnswer UnattendedDialogHandler::messageBox(const platform::MessageBoxRequest& request)
{
    std::fprintf(stderr, "wintarn: %s\n", qPrintable(request.text));
    // Ok boxes get Ok, yes/no boxes get No, and every other button set gets Cancel.
    switch (request.buttons) {
    case BoxButtons::Ok:
        return BoxAnswer::Ok;
    case BoxButtons::YesNo:
        return BoxAnswer::No;
    default:
        return BoxAnswer::Cancel;
    }
}

int UnattendedDialogHandler::runDialog(QDialog& dialog)
{
    const QString folder = qEnvironmentVariable("WINTARN_UNATTENDED_FOLDER");
    auto* browser = qobject_cast<TBrowseDirectoryDlg*>(&dialog);
    if (browser == nullptr || folder.isEmpty()) return QDialog::Rejected;
    std::fprintf(stderr, "wintarn: [%s] %s: %s\n", qPrintable(browser->windowTitle()),
                 qPrintable(browser->title()), qPrintable(folder));
    browser->setSelectedFolder(folder);
    // Accepted only when the browser still holds a non-empty selection after being given the
    // folder.
    return browser->selectedFolder().isEmpty() ? QDialog::Rejected : QDialog::Accepted;
}

QStringList UnattendedDialogHandler::pick(const platform::PickerRequest&)
{
    return {};
}
