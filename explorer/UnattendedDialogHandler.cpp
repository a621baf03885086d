#include "explorer/UnattendedDialogHandler.h"

#include <QDialog>
#include <cstdio>

using platform::BoxAnswer;
using platform::BoxButtons;

BoxAnswer UnattendedDialogHandler::messageBox(const platform::MessageBoxRequest& request)
{
    std::fprintf(stderr, "wintarn: %s\n", qPrintable(request.text));
    switch (request.buttons) {
    case BoxButtons::Ok:
        return BoxAnswer::Ok;
    case BoxButtons::YesNo:
        return BoxAnswer::No;
    default:
        return BoxAnswer::Cancel;
    }
}

int UnattendedDialogHandler::runDialog(QDialog&)
{
    return QDialog::Rejected;
}

QStringList UnattendedDialogHandler::pick(const platform::PickerRequest&)
{
    return {};
}
