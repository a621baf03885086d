/*
 * Builds the exit question, a stay-on-top dialog without a close button whose warnings name the
 * product. Button1 gives mrBack and Button2 gives Accepted. TNimbiWizard::FinishOrAbort cleans up
 * and ends the run only on Accepted, so any other result resumes setup.
 */
#include "installer/TExitDlg.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "ui_TExitDlg.h"

// ---- exit question ------------------------------------------------------------------------

TExitDlg::TExitDlg(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TExitDlg>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    SetTitles(ui->WizTitle, ui->SetupType1, engine.Settings.Name, engine);
    ui->WarnLabel->setText(QStringLiteral("WARNING   Setup is not complete. If you exit Setup, ") +
                           engine.Settings.Name +
                           QStringLiteral(" will not be installed correctly."));
    ui->ConsLabel->setText(QStringLiteral("If files have been copied over a previous version of ") +
                           engine.Settings.Name +
                           QStringLiteral(".  It may not function correctly."));
    Connect(ui->Button1, this, mrBack);
    Connect(ui->Button2, this, Accepted);
}

TExitDlg::~TExitDlg() = default;
