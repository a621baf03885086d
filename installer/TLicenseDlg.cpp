/*
 * Builds the license page, with the script's license text loaded through LoadText into Memo1.
 * Button1 accepts and moves on. NoBtn gives Rejected, which TNimbiWizard turns into the exit
 * question. Button2 gives mrBack, which returns to the welcome page.
 */
#include "installer/TLicenseDlg.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "ui_TLicenseDlg.h"

// ---- agreement ----------------------------------------------------------------------------

TLicenseDlg::TLicenseDlg(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TLicenseDlg>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    const TInstallSettings& s = engine.Settings;
    SetTitles(ui->WizTitle, ui->SetupType1, s.Name + u' ' + s.Version, engine);
    ui->Memo1->setPlainText(LoadText(engine, s.LicenseText));
    ui->Memo1->setFocus();
    ui->AcceptLabel->setText(
        QStringLiteral("Do you accept all the terms of the preceding License Agreement?  If you "
                       "choose No,  Setup will close.  To install ") +
        s.Name + QStringLiteral(", you must accept this agreement."));
    Connect(ui->Button1, this, Accepted);
    Connect(ui->NoBtn, this, Rejected);
    Connect(ui->Button2, this, mrBack);
}

TLicenseDlg::~TLicenseDlg() = default;
