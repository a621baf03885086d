/*
 * Builds the finish page and runs the installed main program on request. Button1 closes the page
 * with Accepted. Button2Click starts the program from the destination folder, reports a failure in
 * a plain box, and accepts the page either way.
 */
#include "installer/TFinnishedForm.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "platform/Dialogs.h"
#include "ui_TFinnishedForm.h"

#include <QFileInfo>
#include <QProcess>

using platform::BoxKind;
using platform::Dialogs;

// ---- finish -------------------------------------------------------------------------------

TFinnishedForm::TFinnishedForm(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), ui(std::make_unique<Ui::TFinnishedForm>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    SetTitles(ui->WizTitle, ui->SetupType1,
              engine.Settings.Name + QStringLiteral(" version ") + engine.Settings.Version, engine);
    ShowSidePicture(engine, ui->Image1);
    ui->FinishLabel->setText(QStringLiteral("Setup is finnished installing ") +
                             engine.Settings.Name + QStringLiteral(" on your system."));
    Connect(ui->Button1, this, Accepted);
    connect(ui->Button2, &QPushButton::clicked, this, &TFinnishedForm::Button2Click);
}

TFinnishedForm::~TFinnishedForm() = default;

void TFinnishedForm::Button2Click()
{
    const QString folder = m_engine.Settings.DestDir;
    // Only MainEXE's file name is used, and a trailing '/' on DestDir is not doubled. So
    // "C:\Apps\tool.exe" with destination /home/u/Tool runs /home/u/Tool/tool.exe.
    const QString command = (folder.endsWith(u'/') ? folder : folder + u'/') +
                            MainProgramName(m_engine.Settings.MainEXE);
    // The old launcher's numbers: 2 not found, 5 access denied, 11 not a program.
    int result = 33;
    const QFileInfo program(command);
    if (!program.isFile())
        result = 2;
    else if (!program.isExecutable())
        result = 5;
    else if (!QProcess::startDetached(command, {}, folder))
        result = 11;
    // 33 stands for success, since every failure above sets a code of 32 or less. A missing
    // program, for example, shows "Error:2 executing <Name>".
    if (result <= 32)
        Dialogs::message(BoxKind::Plain, QStringLiteral("Error:") + QString::number(result) +
                                             QStringLiteral(" executing ") +
                                             m_engine.Settings.Name);
    accept();
}
