/*
 * Builds the summary page, the last page before installing. It shows the destination, the group
 * folder, the disk space and whether this is an install or an update. Button2 starts the install
 * with Accepted, Button3 goes back to the directory page, and Button1 leads to the exit question.
 */
#include "installer/TSummery.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "ui_TSummery.h"

// ---- summary ------------------------------------------------------------------------------

TSummery::TSummery(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSummery>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    const TInstallSettings& s = engine.Settings;
    engine.NoteUpdateIn(s.DestDir);
    // SetupType is read only after NoteUpdateIn has been given the destination.
    const bool update = s.SetupType == QLatin1String("Update");
    if (update) ui->Button2->setText(QStringLiteral("&Update"));
    ui->Label2->setText(
        update ? QStringLiteral("Click Update to continue setup or click Cancel to exit Setup")
               : QStringLiteral("Click Install to continue setup or click Cancel to exit Setup"));
    SetTitles(ui->WizTitle, ui->SetupType1, s.Name + u' ' + s.Version, engine);
    ShowSidePicture(engine, ui->Image1);
    ui->Label3->setText(
        s.ProgGroup.isEmpty()
            ? QStringLiteral("No group folder was selected so no icons for ") + s.Name +
                  QStringLiteral(" will be created.")
            : s.Name + QStringLiteral(" icons will be installed into the following group folder"));
    ui->GrouLabel->setText(s.ProgGroup);
    // ShortenPath is given a limit of 35 so a long destination fits its label.
    ui->Destlabel->setText(ShortenPath(s.DestDir, 35));
    const TDiskSpaceCheck space = engine.CheckDiskSpace();
    ui->info1->setText(space.Requirement);
    ui->info2->setText(space.FreeSpace);
    // When CheckDiskSpace reports too little room, Install or Update stays disabled, so the page
    // can only go back or exit.
    ui->Button2->setEnabled(space.Enough);
    Connect(ui->Button2, this, Accepted);
    Connect(ui->Button3, this, mrBack);
    Connect(ui->Button1, this, Rejected);
}

TSummery::~TSummery() = default;
