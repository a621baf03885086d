/*
 * Builds the status window shown while TNimbiWizard extracts files. It adds its own backdrop,
 * lowered behind the generated controls, and colours its three gauges: green for the current file,
 * yellow for the whole install and red for disk use.
 */
#include "installer/TStatusForm.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "ui_TStatusForm.h"
#include "widgets/TBackDrop.h"

// ---- status window ------------------------------------------------------------------------

TStatusForm::TStatusForm(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TStatusForm>())
{
    ui->setupUi(this);
    SetPageWindow(*this, false);
    auto* backdrop = new TBackDrop(this);
    backdrop->setObjectName(QStringLiteral("BackDrop1"));
    backdrop->lower();
    ui->WizTitle->setText(engine.Settings.Name + QStringLiteral(" version ") +
                          engine.Settings.Version);
    QPalette panel = ui->StatusPanel->palette();
    panel.setColor(QPalette::Window, QColor(0, 128, 128));
    panel.setColor(QPalette::WindowText, Qt::white);
    ui->StatusPanel->setPalette(panel);
    ui->StatusG->setBoxColor(Qt::green);
    ui->CompleteG->setBoxColor(Qt::yellow);
    ui->diskg->setBoxColor(Qt::red);
}

TStatusForm::~TStatusForm() = default;

// Called through the engine's OnProgress. Each value goes to its gauge and to a label as a
// percent, so a Status of 42 reads "42%".
void TStatusForm::ShowProgress(const TInstallProgress& progress)
{
    ui->CurrentFile->setText(progress.CurrentFile);
    ui->StatusG->setProgress(progress.Status);
    ui->statp->setText(QString::number(progress.Status) + u'%');
    ui->CompleteG->setProgress(progress.Complete);
    ui->compp->setText(QString::number(progress.Complete) + u'%');
    ui->diskg->setProgress(progress.DiskUsed);
    ui->diskp->setText(QString::number(progress.DiskUsed) + u'%');
}
