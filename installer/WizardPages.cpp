/*
 * Builds every installer page from the install engine's settings. Each constructor sets up its
 * generated layout, applies the shared window flags, fills titles, side picture and texts, and
 * ties its buttons through Connect to done with Accepted, Rejected or mrBack, which becomes the
 * page's exec result. The destination page writes DestDir and ProgGroup back into the settings and
 * may switch SetupType to Update, which the summary page reads to label its main button.
 * ShowProgress feeds the status form, and the finish page can start the installed program.
 */
#include "installer/WizardPages.h"

#include "installer/InstallEngine.h"
#include "platform/Dialogs.h"
#include "ui_TExitDlg.h"
#include "ui_TFinnishedForm.h"
#include "ui_TLicenseDlg.h"
#include "ui_TLogoDlg.h"
#include "ui_TReadmeDlg.h"
#include "ui_TStatusForm.h"
#include "ui_TSummery.h"
#include "ui_TWelcomeDlg.h"
#include "ui_TWizard.h"
#include "widgets/TBackDrop.h"
#include "widgets/TBrowseDirectoryDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>

using platform::BoxKind;
using platform::Dialogs;

namespace {

// Files named by the script are looked up in the engine's work folder, joined with a plain slash.
QString InWorkFolder(const TInstallEngine& engine, const QString& name)
{
    return engine.WorkFolder() + u'/' + name;
}

// Dialog border without border icons; every page but the directory page and the status
// window stays on top.
void SetPageWindow(QDialog& page, bool onTop = true)
{
    // CustomizeWindowHint with only the title hint leaves a title bar but no close, minimise or
    // maximise buttons.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (onTop) flags |= Qt::WindowStaysOnTopHint;
    page.setWindowFlags(flags);
}

void ShowSidePicture(const TInstallEngine& engine, QLabel* image)
{
    QPixmap picture;
    // The script's logo is tried only when the Logo boot flag is set and a name is given; an unset
    // flag, an empty name or a failed load (null pixmap) all fall back to the built-in picture.
    if (engine.Settings.BootFlags.Logo && !engine.Settings.LogoBitmap.isEmpty())
        picture.load(InWorkFolder(engine, engine.Settings.LogoBitmap));
    image->setPixmap(picture.isNull() ? BuiltInSidePicture() : picture);
}

// The text file line by line; a missing or unreadable file shows nothing.
QString LoadText(const TInstallEngine& engine, const QString& name)
{
    // An empty name returns at once without touching the work folder.
    if (name.isEmpty()) return QString();
    QFile file(InWorkFolder(engine, name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    // The whole file is read at once and decoded as UTF-8.
    return QString::fromUtf8(file.readAll());
}

void Connect(QPushButton* button, QDialog* page, int result)
{
    // The page is both the captured target and the connection's context, so the connection ends
    // with the page; a click makes exec return result.
    QObject::connect(button, &QPushButton::clicked, page, [page, result] { page->done(result); });
}

void SetTitles(TLabel3D* title, TLabel3D* type, const QString& text, const TInstallEngine& engine)
{
    title->setText(text);
    // The second label shows SetupType as it stands when the page is built.
    type->setText(engine.Settings.SetupType);
}

} // namespace

QPixmap BuiltInSidePicture()
{
    // 120 by 240, the same size as the sample logo.
    QPixmap picture(120, 240);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, 240);
    // Vertical gradient from teal at the top to dark navy at the bottom.
    gradient.setColorAt(0, QColor(0, 128, 128));
    gradient.setColorAt(1, QColor(0, 0, 64));
    painter.fillRect(picture.rect(), gradient);
    // A parcel: the product on its way to the disk.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 24, 0), 2));
    painter.setBrush(QColor(200, 150, 70));
    // Front face 60 by 48 at (30,100); the two polygons add the top and right faces, sharing its
    // top and right edges.
    painter.drawRect(30, 100, 60, 48);
    painter.setBrush(QColor(230, 180, 100));
    painter.drawPolygon(
        QPolygon({QPoint(30, 100), QPoint(45, 84), QPoint(105, 84), QPoint(90, 100)}));
    painter.setBrush(QColor(170, 120, 50));
    painter.drawPolygon(
        QPolygon({QPoint(90, 100), QPoint(105, 84), QPoint(105, 132), QPoint(90, 148)}));
    painter.setPen(QPen(QColor(255, 255, 255), 3));
    // Strap down the middle of the front face, at x = 30 + 60/2.
    painter.drawLine(60, 100, 60, 148);
    return picture;
}

QString ShortenPath(const QString& path, int max)
{
    if (path.size() <= max) return path;
    // Only an absolute path keeps a root; a relative one starts straight with ".../".
    const QString root = path.startsWith(u'/') ? QStringLiteral("/") : QString();
    QString rest = path.mid(root.size());
    // Whole leading folders go one at a time, and a last name with no slash left ends the loop
    // even when still too long. Only the part after the prefix is measured against max. Example
    // with max 35: "/opt/programs/Applications/Tarn Notes" (37) has rest
    // "opt/programs/Applications/Tarn Notes" (36), which loses "opt/" to reach 32, giving
    // "/.../programs/Applications/Tarn Notes".
    while (rest.size() > max) {
        const qsizetype cut = rest.indexOf(u'/');
        if (cut < 0) break;
        rest = rest.mid(cut + 1);
    }
    return root + QStringLiteral(".../") + rest;
}

// ---- splash -------------------------------------------------------------------------------

TLogoDlg::TLogoDlg(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TLogoDlg>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    SetTitles(ui->WizTitle, ui->SetupType1,
              engine.Settings.Name + QStringLiteral(" version ") + engine.Settings.Version, engine);
    QPixmap splash;
    // Unlike the side picture, the splash is not gated by a boot flag; an empty name or a failed
    // load shows the built-in picture.
    if (!engine.Settings.SplashBitmap.isEmpty())
        splash.load(InWorkFolder(engine, engine.Settings.SplashBitmap));
    ui->Image1->setPixmap(splash.isNull() ? BuiltInSidePicture() : splash);
    // Next answers Accepted and Button1 Rejected; this page offers no Back.
    Connect(ui->NextBtn, this, Accepted);
    Connect(ui->Button1, this, Rejected);
}

TLogoDlg::~TLogoDlg() = default;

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

// ---- agreement ----------------------------------------------------------------------------

TLicenseDlg::TLicenseDlg(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TLicenseDlg>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    const TInstallSettings& s = engine.Settings;
    SetTitles(ui->WizTitle, ui->SetupType1, s.Name + u' ' + s.Version, engine);
    // A missing or empty LicenseText leaves the memo blank, and the page still asks for
    // acceptance.
    ui->Memo1->setPlainText(LoadText(engine, s.LicenseText));
    ui->Memo1->setFocus();
    ui->AcceptLabel->setText(
        QStringLiteral("Do you accept all the terms of the preceding License Agreement?  If you "
                       "choose No,  Setup will close.  To install ") +
        s.Name + QStringLiteral(", you must accept this agreement."));
    // Yes answers Accepted, No Rejected and Back mrBack.
    Connect(ui->Button1, this, Accepted);
    Connect(ui->NoBtn, this, Rejected);
    Connect(ui->Button2, this, mrBack);
}

TLicenseDlg::~TLicenseDlg() = default;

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
    // Same rule as the licence: a missing or unreadable file shows an empty memo.
    ui->Memo1->setPlainText(LoadText(engine, s.ReadmeText));
    ShowSidePicture(engine, ui->Image1);
    Connect(ui->Button2, this, Accepted);
    Connect(ui->Button3, this, mrBack);
    Connect(ui->Button1, this, Rejected);
}

TReadmeDlg::~TReadmeDlg() = default;

// ---- destination and group ----------------------------------------------------------------

TWizard::TWizard(TInstallEngine& engine, const QStringList& groups, QWidget* parent)
    : QDialog(parent), m_engine(engine), ui(std::make_unique<Ui::TWizard>())
{
    ui->setupUi(this);
    // Not kept on top, unlike the other pages.
    SetPageWindow(*this, false);
    const TInstallSettings& s = engine.Settings;
    // A DestDir that already holds an installation turns the page into its Update form before
    // anything else is filled.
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

    // Filled before the change signals are connected, so setup neither clears ForeignDestDir nor
    // calls InstallEditChange.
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
    // SetupType changes in the engine's settings, not only on this page, so the summary page later
    // sees Update; nothing on the page re-enables the edit or the browse button.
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
    // Every keystroke clears the foreign proposal and reruns the previous-installation check on
    // the typed text.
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
    // Browsing opens at the parent of the current path, or at home when that parent is not an
    // existing folder.
    const QString start = QFileInfo(ui->InstallEdit->text()).path();
    browse.setSelectedFolder(QFileInfo(start).isDir() ? start : QDir::homePath());
    if (Dialogs::exec(browse) != Accepted) return;
    const QString folder = browse.selectedFolder();
    if (folder.isEmpty()) return;
    // An existing installation folder is taken as is; any other gets the product name after
    // exactly one slash, "/opt/" and "/opt" both giving "/opt/Tarn Notes". setText fires
    // InstallEditChange.
    if (m_engine.PreviousInstallationIn(folder))
        ui->InstallEdit->setText(folder);
    else
        ui->InstallEdit->setText(folder.endsWith(u'/') ? folder + m_engine.Settings.Name
                                                       : folder + u'/' + m_engine.Settings.Name);
}

void TWizard::done(int result)
{
    // Every close, Back and Cancel included, copies both fields into the settings before the
    // result is passed on.
    m_engine.Settings.DestDir = ui->InstallEdit->text();
    m_engine.Settings.ProgGroup = ui->GroupEdit->currentText();
    QDialog::done(result);
}

// ---- summary ------------------------------------------------------------------------------

TSummery::TSummery(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSummery>())
{
    ui->setupUi(this);
    SetPageWindow(*this);
    const TInstallSettings& s = engine.Settings;
    // Checked again here, before SetupType is read below.
    engine.NoteUpdateIn(s.DestDir);
    // Update mode is recognised only by the exact SetupType string "Update", as ShowUpdate sets
    // it.
    const bool update = s.SetupType == QLatin1String("Update");
    if (update) ui->Button2->setText(QStringLiteral("&Update"));
    ui->Label2->setText(
        update ? QStringLiteral("Click Update to continue setup or click Cancel to exit Setup")
               : QStringLiteral("Click Install to continue setup or click Cancel to exit Setup"));
    SetTitles(ui->WizTitle, ui->SetupType1, s.Name + u' ' + s.Version, engine);
    ShowSidePicture(engine, ui->Image1);
    // An empty ProgGroup explains that no icons will be made, and GrouLabel then shows an empty
    // name.
    ui->Label3->setText(
        s.ProgGroup.isEmpty()
            ? QStringLiteral("No group folder was selected so no icons for ") + s.Name +
                  QStringLiteral(" will be created.")
            : s.Name + QStringLiteral(" icons will be installed into the following group folder"));
    ui->GrouLabel->setText(s.ProgGroup);
    // Destinations over 35 characters lose leading folders to ".../".
    ui->Destlabel->setText(ShortenPath(s.DestDir, 35));
    const TDiskSpaceCheck space = engine.CheckDiskSpace();
    ui->info1->setText(space.Requirement);
    ui->info2->setText(space.FreeSpace);
    // The Install or Update button is disabled when the disk check reports too little space,
    // leaving only Back and Cancel.
    ui->Button2->setEnabled(space.Enough);
    Connect(ui->Button2, this, Accepted);
    Connect(ui->Button3, this, mrBack);
    Connect(ui->Button1, this, Rejected);
}

TSummery::~TSummery() = default;

// ---- status window ------------------------------------------------------------------------

TStatusForm::TStatusForm(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TStatusForm>())
{
    ui->setupUi(this);
    SetPageWindow(*this, false);
    // Owned by the form through its Qt parent; lower puts it beneath the layout's widgets.
    auto* backdrop = new TBackDrop(this);
    backdrop->setObjectName(QStringLiteral("BackDrop1"));
    backdrop->lower();
    ui->WizTitle->setText(engine.Settings.Name + QStringLiteral(" version ") +
                          engine.Settings.Version);
    QPalette panel = ui->StatusPanel->palette();
    // Teal panel with white text, the top colour of the built-in side picture.
    panel.setColor(QPalette::Window, QColor(0, 128, 128));
    panel.setColor(QPalette::WindowText, Qt::white);
    ui->StatusPanel->setPalette(panel);
    ui->StatusG->setBoxColor(Qt::green);
    ui->CompleteG->setBoxColor(Qt::yellow);
    ui->diskg->setBoxColor(Qt::red);
}

TStatusForm::~TStatusForm() = default;

// Each figure goes to a bar and to a percentage label, so Status 42 gives "42%"; values are passed
// on unchanged, not clamped.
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
    // Exactly one slash joins DestDir and the main program's name.
    const QString command = (folder.endsWith(u'/') ? folder : folder + u'/') +
                            MainProgramName(m_engine.Settings.MainEXE);
    // The old launcher's numbers: 2 not found, 5 access denied, 11 not a program.
    int result = 33;
    const QFileInfo program(command);
    // The checks run in order, so a missing file reports 2 before anything else is tried; the
    // program starts detached with DestDir as its working folder.
    if (!program.isFile())
        result = 2;
    else if (!program.isExecutable())
        result = 5;
    else if (!QProcess::startDetached(command, {}, folder))
        result = 11;
    if (result <= 32)
        Dialogs::message(BoxKind::Plain, QStringLiteral("Error:") + QString::number(result) +
                                             QStringLiteral(" executing ") +
                                             m_engine.Settings.Name);
    // The page closes as accepted whether or not the program started.
    accept();
}

// ---- exit question ------------------------------------------------------------------------

TExitDlg::TExitDlg(TInstallEngine& engine, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TExitDlg>())
{
    ui->setupUi(this);
    // The same flags SetPageWindow gives an on-top page, set directly.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    // The title shows just the product name, without a version.
    SetTitles(ui->WizTitle, ui->SetupType1, engine.Settings.Name, engine);
    ui->WarnLabel->setText(QStringLiteral("WARNING   Setup is not complete. If you exit Setup, ") +
                           engine.Settings.Name +
                           QStringLiteral(" will not be installed correctly."));
    ui->ConsLabel->setText(QStringLiteral("If files have been copied over a previous version of ") +
                           engine.Settings.Name +
                           QStringLiteral(".  It may not function correctly."));
    // Button1 answers mrBack and Button2 Accepted; this page has no Rejected button.
    Connect(ui->Button1, this, mrBack);
    Connect(ui->Button2, this, Accepted);
}

TExitDlg::~TExitDlg() = default;
