/*
 * Destination and program-group page: it shows the engine's DestDir and ProgGroup, writes each
 * edit straight back into the engine's settings, and lets the person browse for a parent folder.
 * When the chosen directory already holds an installation, ShowUpdate switches the page and
 * Settings.SetupType to Update and locks the path. done copies both fields once more, whatever
 * button closed the page.
 */
#include "installer/TWizard.h"

#include "installer/InstallEngine.h"
#include "installer/PageHelpers.h"
#include "platform/Dialogs.h"
#include "ui_TWizard.h"
#include "widgets/TBrowseDirectoryDlg.h"

#include <QDir>
#include <QFileInfo>

using platform::Dialogs;

// ---- destination and group ----------------------------------------------------------------

TWizard::TWizard(TInstallEngine& engine, const QStringList& groups, QWidget* parent)
    : QDialog(parent), m_engine(engine), ui(std::make_unique<Ui::TWizard>())
{
    ui->setupUi(this);
    // false: unlike the other pages, this one is not kept on top.
    SetPageWindow(*this, false);
    const TInstallSettings& s = engine.Settings;
    if (engine.PreviousInstallationIn(s.DestDir)) {
        ShowUpdate();
    } else {
        ui->InfoLabel->setText(
            s.Name + QStringLiteral(" files will be installed into the following directory."));
    }
    SetTitles(ui->WizTitle, ui->SetupType1, s.Name + u' ' + s.Version, engine);
    ShowSidePicture(engine, ui->Image1);
    ui->GroupLabel->setText(
        s.Name + QStringLiteral(" icons will be installed into the following group folder."));
    // A proposal written for another system was turned into a folder of this one: say so.
    ui->NoteLabel->setVisible(!s.ForeignDestDir.isEmpty());
    ui->NoteLabel->setText(QStringLiteral("The setup script proposes \"") + s.ForeignDestDir +
                           QStringLiteral("\", a folder of another system; ") + s.Name +
                           QStringLiteral(" is offered a folder in your home instead."));

    // The fields are filled before their change signals are connected, so filling them neither
    // clears ForeignDestDir nor reruns the update check.
    ui->InstallEdit->setText(s.DestDir);
    ui->GroupEdit->addItems(groups);
    ui->GroupEdit->setEditText(s.ProgGroup);
    connect(ui->InstallEdit, &QLineEdit::textChanged, this, &TWizard::InstallEditChange);
    connect(ui->GroupEdit, &QComboBox::editTextChanged, this, &TWizard::GroupEditChange);
    connect(ui->Button1, &QPushButton::clicked, this, &TWizard::Button1Click);
    Connect(ui->Button3, this, Accepted);
    Connect(ui->Button4, this, mrBack);
    Connect(ui->Button2, this, Rejected);
}

TWizard::~TWizard() = default;

void TWizard::ShowUpdate()
{
    // Nothing on the page re-enables the edit or the browse button, so the Update state holds for
    // the life of the page.
    m_engine.Settings.SetupType = QStringLiteral("Update");
    ui->SetupType1->setText(m_engine.Settings.SetupType);
    ui->InstallEdit->setEnabled(false);
    ui->Button1->setEnabled(false);
    ui->InfoLabel->setText(
        QStringLiteral("Setup has detected a previous installation of the ") +
        m_engine.Settings.Name +
        QStringLiteral(". Files will be installed or update in the following directory."));
    ui->Label5->setText(QStringLiteral("Previous installation directory"));
}

void TWizard::InstallEditChange(const QString& text)
{
    m_engine.Settings.DestDir = text;
    // Every edit, down to one keystroke, drops the foreign proposal and checks the typed path for
    // a previous installation.
    m_engine.Settings.ForeignDestDir.clear();
    if (m_engine.PreviousInstallationIn(text)) ShowUpdate();
}

void TWizard::GroupEditChange(const QString& text)
{
    m_engine.Settings.ProgGroup = text;
}

void TWizard::Button1Click()
{
    TBrowseDirectoryDlg browse(this);
    browse.setWindowTitle(QStringLiteral("Browse for Folder"));
    browse.setTitle(QStringLiteral("Select folder to create program directory in:"));
    // Browsing starts at the parent of the current path: "/opt/Apps/Tarn Notes" opens at
    // "/opt/Apps", or at home when that is not an existing folder.
    const QString start = QFileInfo(ui->InstallEdit->text()).path();
    browse.setSelectedFolder(QFileInfo(start).isDir() ? start : QDir::homePath());
    if (Dialogs::exec(browse) != Accepted) return;
    const QString folder = browse.selectedFolder();
    if (folder.isEmpty()) return;
    // A folder holding a previous installation is used as is; any other gets the product name
    // appended, so "/opt" and "/opt/" both become "/opt/Tarn Notes". Setting the text fires
    // InstallEditChange.
    if (m_engine.PreviousInstallationIn(folder))
        ui->InstallEdit->setText(folder);
    else
        ui->InstallEdit->setText(folder.endsWith(u'/') ? folder + m_engine.Settings.Name
                                                       : folder + u'/' + m_engine.Settings.Name);
}

void TWizard::done(int result)
{
    // Runs for every result, Back and Cancel included, so the settings hold what the page shows.
    m_engine.Settings.DestDir = ui->InstallEdit->text();
    m_engine.Settings.ProgGroup = ui->GroupEdit->currentText();
    QDialog::done(result);
}
