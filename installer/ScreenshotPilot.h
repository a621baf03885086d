#pragma once
// Drives the installer through every page without a person and saves a picture of each
// (`make run-installer` without a display): the backdrop, every page as it is shown, the exit
// question once (Cancel on the welcome page, then Resume), the status window when the files are
// in, and the finish page, which it leaves with Exit. Boxes are answered Yes or OK.

#include "platform/Dialogs.h"

#include <QString>

class QWidget;

class ScreenshotPilot : public platform::DialogHandler
{
public:
    explicit ScreenshotPilot(QString folder) : m_folder(std::move(folder)) {}

    void save(QWidget& window);

    platform::BoxAnswer messageBox(const platform::MessageBoxRequest& request) override;
    int runDialog(QDialog& dialog) override;
    QStringList pick(const platform::PickerRequest& request) override;

private:
    QString m_folder;
    int m_count = 0;
    bool m_askedToLeave = false;
};
