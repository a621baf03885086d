/*
 * Builds the welcome page: titles, side picture and labels come from the engine's settings, and
 * its three buttons close the page with mrBack, Accepted or Rejected.
 */
#include "installer/TWelcomeDlg.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "ui_TWelcomeDlg.h"

// ---- welcome ------------------------------------------------------------------------------

TWelcomeDlg::TWelcomeDlg(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TWelcomeDlg>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    const TInstallSettings& s = engine.Settings;
    // Called before SetTitles, which shows Settings.SetupType.
    engine.NoteUpdateIn(s.DestDir);
    SetTitles(ui->WizTitle, ui->SetupType1, s.Name + QStringLiteral(" version ") + s.Version,
              engine);
    ShowSidePicture(engine, ui->Image1);
    ui->Label1->setText(QStringLiteral("Quorel's Installation Wizard v") + s.WizardVersion);
    ui->Label3->setText(s.Name + QStringLiteral(" version ") + s.Version);
    // With no author the line stays empty instead of showing a bare "Written by ".
    ui->Label6->setText(s.Author.isEmpty() ? QString() : QStringLiteral("Written by ") + s.Author);
    ui->IntroLabel->setText(QStringLiteral("Welcome to the ") + s.Name +
                            QStringLiteral(" Setup program."));
    // Back, which answers mrBack, can be pressed only when the Splash boot flag is set.
    ui->Button1->setEnabled(s.BootFlags.Splash);
    Connect(ui->Button1, this, mrBack);
    Connect(ui->Button2, this, Accepted);
    Connect(ui->Cancel, this, Rejected);
}

TWelcomeDlg::~TWelcomeDlg() = default;
