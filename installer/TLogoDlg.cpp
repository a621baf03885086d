/*
 * Builds the splash page, shown first when the script's Splash flag is set. NextBtn continues, and
 * Button1 leads to the exit question.
 */
#include "installer/TLogoDlg.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "ui_TLogoDlg.h"

// ---- splash -------------------------------------------------------------------------------

TLogoDlg::TLogoDlg(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TLogoDlg>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    SetTitles(ui->WizTitle, ui->SetupType1,
              engine.Settings.Name + QStringLiteral(" version ") + engine.Settings.Version, engine);
    QPixmap splash;
    if (!engine.Settings.SplashBitmap.isEmpty())
        splash.load(InWorkFolder(engine, engine.Settings.SplashBitmap));
    // Falls back to the built-in side picture when no splash file is named or it fails to load.
    ui->Image1->setPixmap(splash.isNull() ? BuiltInSidePicture() : splash);
    Connect(ui->NextBtn, this, Accepted);
    Connect(ui->Button1, this, Rejected);
}

TLogoDlg::~TLogoDlg() = default;
