/*
 * Builds the read-me page, with a line naming vendor, product and version above the script's
 * read-me text. Button2 continues to the directory page. Button3 goes back to the license or
 * welcome page. Button1 leads to the exit question.
 */
#include "installer/TReadmeDlg.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "ui_TReadmeDlg.h"

// ---- read-me ------------------------------------------------------------------------------

TReadmeDlg::TReadmeDlg(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TReadmeDlg>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    const TInstallSettings& s = engine.Settings;
    SetTitles(ui->WizTitle, ui->SetupType1, s.Name + u' ' + s.Version, engine);
    ui->Label1->setText(QStringLiteral("Additional info from ") + s.Vendor +
                        QStringLiteral(" reguarding the use of ") + s.Name +
                        QStringLiteral(" version ") + s.Version + u'.');
    ui->Memo1->setPlainText(LoadText(engine, s.ReadmeText));
    ShowSidePicture(engine, ui->Image1);
    Connect(ui->Button2, this, Accepted);
    Connect(ui->Button3, this, mrBack);
    Connect(ui->Button1, this, Rejected);
}

TReadmeDlg::~TReadmeDlg() = default;
