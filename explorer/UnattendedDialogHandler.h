#pragma once
// Answers the dialog service when nobody is there to (wintarn --screenshot): message boxes are
// written to standard error and get their default answer, dialogs are cancelled, pickers
// return nothing. Without it a box about a damaged archive would wait forever.

#include "platform/Dialogs.h"

class UnattendedDialogHandler : public platform::DialogHandler
{
public:
    platform::BoxAnswer messageBox(const platform::MessageBoxRequest& request) override;
    int runDialog(QDialog& dialog) override;
    QStringList pick(const platform::PickerRequest& request) override;
};
