/*
 * Runs every dialog without waiting for input. Each dialog is shown, grabbed to a numbered PNG and
 * hidden again, and its result is returned at once. Boxes and pickers are answered without any
 * window.
 */
#include "installer/ScreenshotPilot.h"

#include "installer/PageHelpers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTextStream>

using platform::BoxAnswer;
using platform::BoxButtons;

void ScreenshotPilot::save(QWidget& window)
{
    QCoreApplication::processEvents();
    QDir().mkpath(m_folder);
    // The counter is raised before use and padded to two digits. For example, the third grab of a
    // window named TWelcomeDlg becomes <folder>/installer-03-TWelcomeDlg.png.
    const QString name = QStringLiteral("%1/installer-%2-%3.png")
                             .arg(m_folder)
                             .arg(++m_count, 2, 10, QLatin1Char('0'))
                             .arg(window.objectName());
    window.grab().save(name);
    QTextStream(stdout) << name << Qt::endl;
}

BoxAnswer ScreenshotPilot::messageBox(const platform::MessageBoxRequest& request)
{
    QTextStream(stdout) << "box: " << request.text << Qt::endl;
    return request.buttons == BoxButtons::YesNo || request.buttons == BoxButtons::YesNoCancel
               ? BoxAnswer::Yes
               : BoxAnswer::Ok;
}

int ScreenshotPilot::runDialog(QDialog& dialog)
{
    // The first dialog also triggers a grab of the window it sits on, so the backdrop is pictured
    // before any page.
    if (m_count == 0 && dialog.parentWidget()) save(*dialog.window()->parentWidget()->window());
    dialog.show();
    save(dialog);
    dialog.hide();
    const QString page = dialog.objectName();
    // Rejecting the welcome page once brings up the exit question. Answering that with mrBack
    // resumes the run, so the exit page is pictured exactly once.
    if (page == QLatin1String("TWelcomeDlg") && !m_askedToLeave) {
        m_askedToLeave = true;
        return QDialog::Rejected;
    }
    if (page == QLatin1String("TExitDlg")) return mrBack; // Resume
    dialog.done(QDialog::Accepted);
    return QDialog::Accepted;
}

QStringList ScreenshotPilot::pick(const platform::PickerRequest&)
{
    return {};
}
