/*
 * Implements the installer's main window and the run it drives. FormCreate prepares the work
 * folder, unpacks and reads the setup script, and lays out the backdrop. It then loops over the
 * pages: ShowPage builds each one fresh, and the result picks the next step through NextPage or
 * BackPage, the exit question or, after the summary, InstallSteps. The script's Splash, License
 * and ReadMe flags decide which pages appear. Every page shares m_engine. m_groupList, filled at
 * start-up, feeds the directory page and is replaced when shortcuts are made.
 */
#include "installer/TNimbiWizard.h"

#include "installer/PageHelpers.h"
#include "installer/ProgramGroup.h"
#include "installer/TExitDlg.h"
#include "installer/TFinnishedForm.h"
#include "installer/TLicenseDlg.h"
#include "installer/TLogoDlg.h"
#include "installer/TReadmeDlg.h"
#include "installer/TStatusForm.h"
#include "installer/TSummery.h"
#include "installer/TWelcomeDlg.h"
#include "installer/TWizard.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "ui_TNimbiWizard.h"

#include <QApplication>
#include <QScreen>

using platform::BoxKind;
using platform::Dialogs;

TNimbiWizard::TNimbiWizard(const QString& setupFolder, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TNimbiWizard>()), m_engine(setupFolder)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, Qt::blue);
    setPalette(blue);
    ui->BackDrop1->setGeometry(rect());
    ui->BackDrop1->lower();
    ui->SetupLabel->setFaceColor(QColor(0, 128, 128));
    // Lets the engine hand pending events to Qt, so the windows can repaint while it works.
    m_engine.setProcessPendingMessages([] { QCoreApplication::processEvents(); });
}

TNimbiWizard::~TNimbiWizard() = default;

void TNimbiWizard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The run is driven from FormCreate rather than from an event loop. Without this explicit paint
// and event pass, nothing would be redrawn between pages.
void TNimbiWizard::Repaint()
{
    ui->BackDrop1->setGeometry(rect());
    repaint();
    QCoreApplication::processEvents();
}

int TNimbiWizard::FormCreate()
{
    // Without a work folder nothing can be unpacked or read, so the run ends with code 1 before
    // any window is shown.
    if (!m_engine.PrepareWorkFolder()) return 1;
    m_engine.UnpackSetupLibrary();
    QCoreApplication::processEvents();
    m_engine.ReadSetupScript();

    const TInstallSettings& s = m_engine.Settings;
    // When Qt reports no primary screen, an 800x600 area is used so the layout below still has
    // sizes.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->geometry()
                             : QRect(0, 0, 800, 600);
    resize(screen.size());
    ui->BackDrop1->setGeometry(rect());
    // The picture appears only when the Background flag is set and a file is named. The window
    // then takes the button colour instead of blue.
    if (s.BootFlags.Background && !s.BackgroundBitmap.isEmpty()) {
        QPalette face = palette();
        face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        setPalette(face);
        ui->Image1->setPixmap(QPixmap(m_engine.WorkFolder() + u'/' + s.BackgroundBitmap));
        ui->Image1->show();
    } else {
        ui->Image1->hide();
    }
    // The picture sits 30 pixels in from the bottom-right corner. On a 1920x1080 screen, a 200x100
    // picture lands at (1690, 950).
    ui->Image1->move(screen.width() - ui->Image1->width() - 30,
                     screen.height() - ui->Image1->height() - 30);
    // Filled before the first page, because the directory page is built with this list.
    m_groupList = ProgramGroup::FillGroupList(m_engine.ProgramsFolder(), s.ProgGroup);
    ui->SetupLabel->setText(s.Name + QStringLiteral(" Setup"));
    ui->SetupLabel->resize(screen.width() - 32, ui->SetupLabel->height());
    show();
    Repaint();
    m_engine.DetectPreviousInstallation();

    Page page = s.BootFlags.Splash ? Page::Splash : Page::Welcome;
    for (;;) {
        Repaint();
        const int result = ShowPage(page);
        // Rejected on any page asks the exit question. If the person resumes, page is unchanged,
        // so the same page is shown again.
        if (result == QDialog::Rejected) {
            if (FinishOrAbort()) continue;
            return 0;
        }
        if (result == mrBack) {
            page = BackPage(page);
            continue;
        }
        // Accepting the directory page lists the install library and checks the destination. Check
        // 2 also shows the creation problem, and any non-zero check redisplays the directory page.
        if (page == Page::Directory) {
            if (!m_engine.ListInstallLibrary()) {
                // Nothing can be installed without the product's files: the exit question,
                // and Resume comes back to this page rather than to a summary of nothing.
                if (FinishOrAbort()) continue;
                return 0;
            }
            const int check = m_engine.CheckDestination();
            if (check == 2)
                Dialogs::message(
                    BoxKind::Information,
                    QStringLiteral(
                        "Setup encountered a problem creating \r\ndestination directory."));
            if (check != 0) continue;
        }
        // Accepting the summary installs. On success the engine is marked finished, so
        // FinishOrAbort shows the finish page and the run ends with 0 whatever is chosen there. On
        // failure, CleanUp runs and the run returns 1.
        if (page == Page::Summary) {
            if (!InstallSteps()) {
                m_engine.CleanUp();
                return 1;
            }
            m_engine.Finished = true;
            FinishOrAbort();
            return 0;
        }
        page = NextPage(page);
    }
}

int TNimbiWizard::ShowPage(Page page)
{
    // Each page is a new dialog destroyed when this returns, so its constructor runs again each
    // time the page appears.
    std::unique_ptr<QDialog> dialog;
    switch (page) {
    case Page::Splash:
        dialog = std::make_unique<TLogoDlg>(m_engine, this);
        break;
    case Page::Welcome:
        dialog = std::make_unique<TWelcomeDlg>(m_engine, this);
        break;
    case Page::License:
        dialog = std::make_unique<TLicenseDlg>(m_engine, this);
        break;
    case Page::Readme:
        dialog = std::make_unique<TReadmeDlg>(m_engine, this);
        break;
    case Page::Directory:
        dialog = std::make_unique<TWizard>(m_engine, m_groupList, this);
        break;
    case Page::Summary:
        dialog = std::make_unique<TSummery>(m_engine, this);
        break;
    }
    return Dialogs::exec(*dialog);
}

// With License off and ReadMe on, Welcome leads to Readme and then to Directory. Summary maps to
// itself, but FormCreate never advances from it.
TNimbiWizard::Page TNimbiWizard::NextPage(Page page) const
{
    const TBootFlags& flags = m_engine.Settings.BootFlags;
    switch (page) {
    case Page::Splash:
        return Page::Welcome;
    case Page::Welcome:
        return flags.License ? Page::License : flags.ReadMe ? Page::Readme : Page::Directory;
    case Page::License:
        return flags.ReadMe ? Page::Readme : Page::Directory;
    case Page::Readme:
        return Page::Directory;
    case Page::Directory:
        return Page::Summary;
    case Page::Summary:
        return Page::Summary;
    }
    return page;
}

// Retraces the pages the flags let in. With Splash off, Back on Welcome stays on Welcome. With
// ReadMe off and License on, Back on Directory returns to License.
TNimbiWizard::Page TNimbiWizard::BackPage(Page page) const
{
    const TBootFlags& flags = m_engine.Settings.BootFlags;
    switch (page) {
    case Page::Splash:
        return Page::Splash;
    case Page::Welcome:
        return flags.Splash ? Page::Splash : Page::Welcome;
    case Page::License:
        return Page::Welcome;
    case Page::Readme:
        return flags.License ? Page::License : Page::Welcome;
    case Page::Directory:
        return flags.ReadMe ? Page::Readme : flags.License ? Page::License : Page::Welcome;
    case Page::Summary:
        return Page::Directory;
    }
    return page;
}

bool TNimbiWizard::InstallSteps()
{
    // The uninstall entry and the removal log come first, so whatever is extracted can be
    // removed again; when either cannot be written nothing is installed.
    QString failedValue;
    if (!ProgramGroup::WriteUninstallEntry(m_engine, &failedValue)) {
        Dialogs::message(BoxKind::Error,
                         QStringLiteral("Failed to set data for '%1'").arg(failedValue));
        return false;
    }
    if (!ProgramGroup::WriteRemovalLog(m_engine)) {
        // The entry written just before is deleted again, so no uninstall entry stays behind
        // without its removal log.
        platform::Registry().deleteKey(platform::RegistryRoot::LocalMachine,
                                       TInstallEngine::UninstallKey(m_engine.Settings.Name), true);
        Dialogs::message(BoxKind::Error,
                         QStringLiteral("Unable to write to %1")
                             .arg(ProgramGroup::RemovalLogPath(m_engine.Settings.DestDir)));
        return false;
    }

    ProgramGroup::InstallRemover(m_engine);

    TStatusForm status(m_engine, this);
    // The callback captures the local status window by reference. OnProgress is therefore cleared
    // after extraction, before status is destroyed.
    m_engine.OnProgress = [&status](const TInstallProgress& progress) {
        status.ShowProgress(progress);
    };
    // Shown without exec, so extraction runs right here and the window changes only through
    // ShowProgress.
    status.show();
    status.repaint();
    m_engine.ExtractFiles();
    if (OnStatusShown) OnStatusShown(status);
    m_engine.OnProgress = nullptr;
    status.hide();
    Repaint();
    const TInstallSettings& s = m_engine.Settings;
    // Shortcuts are offered only when the script names a group. m_groupList is then replaced by
    // what CreateShortcuts returns.
    if (!s.ProgGroup.isEmpty() &&
        Dialogs::message(BoxKind::Confirmation,
                         QStringLiteral("Create group folder icons for ") + s.Name +
                             QStringLiteral(" in ") + s.ProgGroup + u'?',
                         platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes)
        m_groupList = ProgramGroup::CreateShortcuts(m_engine);
    // Changing a window flag hides a visible widget in Qt, so show() is needed to bring the
    // backdrop back, now kept above other windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    return true;
}

bool TNimbiWizard::FinishOrAbort()
{
    // When installed, the finish page's result is ignored and the call falls through to clean-up,
    // returning false.
    if (m_engine.Finished) {
        Repaint();
        TFinnishedForm finish(m_engine, this);
        Dialogs::exec(finish);
        Repaint();
    } else {
        TExitDlg exitPage(m_engine, this);
        const int result = Dialogs::exec(exitPage);
        Repaint();
        // Only Accepted leaves. Any other result, such as mrBack, returns true without cleaning
        // up, so FormCreate shows the interrupted page again.
        if (result != QDialog::Accepted) return true;
    }
    m_engine.CleanUp();
    return false;
}
