#pragma once
// Answers the dialog service when nobody is there to (wintarn --screenshot, or WINTARN_UNATTENDED
// set): message boxes are written to standard error ("wintarn: <text>") and get their default
// answer, dialogs are cancelled, pickers return nothing. Without it a box about a damaged archive
// would wait forever.
//
// A folder browser is answered with the folder in WINTARN_UNATTENDED_FOLDER when that is set, so
// a script can run an extraction that asks where to.

#include "platform/Dialogs.h"

class UnattendedDialogHandler : public platform::DialogHandler
{
public:
    platform::BoxAnswer messageBox(const platform::MessageBoxRequest& request) override;
    int runDialog(QDialog& dialog) override;
    QStringList pick(const platform::PickerRequest& request) override;
};
