// The installer driven through its pages headless, as a person would through the dialog
// service: the page order with Back, Cancel and Resume, what each page shows, a whole install,
// and leaving on every page.

#include "InstallerFixture.h"
#include "installer/PageHelpers.h"
#include "installer/TNimbiWizard.h"
#include "platform/Drives.h"
#include "platform/Registry.h"
#include "widgets/TBackDrop.h"
#include "widgets/TBoxGauge.h"
#include "widgets/TBrowseDirectoryDlg.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <sys/mount.h>

using namespace Qt::StringLiterals;
using testsupport::ArchiveFile;

namespace {

// The program is 20 bytes and the guide is 300000, so the product's files total 300020 bytes.
const QByteArray kProgram = "#!/bin/sh\necho tool\n";
const QByteArray kGuide = QByteArray(300000, 'g');

// Looks for the named child as a label, line edit, push button or plain text edit, in that order,
// and returns the text of the first match. An unknown name records a non-fatal failure and returns
// an empty string.
QString Text(QDialog& page, const char* name)
{
    if (auto* label = page.findChild<QLabel*>(QLatin1String(name))) return label->text();
    if (auto* edit = page.findChild<QLineEdit*>(QLatin1String(name))) return edit->text();
    if (auto* button = page.findChild<QPushButton*>(QLatin1String(name))) return button->text();
    if (auto* memo = page.findChild<QPlainTextEdit*>(QLatin1String(name)))
        return memo->toPlainText();
    ADD_FAILURE() << "no control " << name << " on " << page.objectName().toStdString();
    return QString();
}

QPushButton* Button(QDialog& page, const char* name)
{
    auto* button = page.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

// Presses the named button and returns the dialog's result as the click left it. A missing button
// gives Rejected, so the driven loop can go on after the failure.
int Click(QDialog& page, const char* name)
{
    QPushButton* button = Button(page, name);
    if (!button) return QDialog::Rejected;
    EXPECT_TRUE(button->isEnabled()) << name << " on " << page.objectName().toStdString();
    button->click();
    return page.result();
}

// The button that moves on, goes back and leaves, per page.
struct PageButtons
{
    const char* page;
    const char* next;
    const char* back;
    const char* cancel;
};
// Each page names its buttons differently. A nullptr marks a button the page does not have. On the
// finish page "next" is Exit. On the exit question, Button2 leaves and Button1 resumes.
const PageButtons kButtons[] = {
    {"TLogoDlg", "NextBtn", "Button2", "Button1"},
    {"TWelcomeDlg", "Button2", "Button1", "Cancel"},
    {"TLicenseDlg", "Button1", "Button2", "NoBtn"},
    {"TReadmeDlg", "Button2", "Button3", "Button1"},
    {"TWizard", "Button3", "Button4", "Button2"},
    {"TSummery", "Button2", "Button3", "Button1"},
    {"TFinnishedForm", "Button1", nullptr, nullptr},
    {"TExitDlg", "Button2", "Button1", nullptr},
};
// Pages are matched by object name. An unknown page records a failure and falls back to the first
// row, so the caller still gets buttons to press.
const PageButtons& ButtonsOf(QDialog& page)
{
    for (const PageButtons& b : kButtons)
        if (page.objectName() == QLatin1String(b.page)) return b;
    ADD_FAILURE() << "unknown page " << page.objectName().toStdString();
    return kButtons[0];
}

} // namespace

class WizardTest : public InstallerFixture
{
protected:
    // The default boot flags turn on the license, read-me, splash and logo pages. Passing ""
    // leaves every flag off, so the run begins at the welcome page. DestDir is written as a path
    // of another system, so the wizard proposes destination().
    void makeProduct(const QByteArray& boot = "License=1\nReadMe=1\nSplash=1\nLogo=1\n")
    {
        makeInstallLibrary(
            {{QStringLiteral("tool"), kProgram, QStringLiteral("200001011200"), false},
             {QStringLiteral("guide.txt"), kGuide}});
        makeSetupLibrary({{QStringLiteral("license.txt"), "Terms.\nMore terms.\n"},
                          {QStringLiteral("readme.txt"), "Read me.\n"}});
        writeFile(setupFolder() + QStringLiteral("/setup.inf"),
                  "[Boot]\n" + boot +
                      "[Product]\nName=Tool\nVersion=2.0\nVendor=Acme\nAuthor=Ann\n"
                      "MainEXE=tool\nProgGroup=Tools\nDestDir=C:\\Apps\\Tool\n"
                      "[Bitmaps]\nLogo=logo.bmp\n"
                      "[TextFiles]\nLicense=license.txt\nReadme=readme.txt\n"
                      "[InstallFiles]\nFile0=tool,Tool\nFile1=guide.txt,Guide\n");
    }
    // This is where the wizard should propose to install "C:\\Apps\\Tool" under the fixture's
    // home.
    QString destination() const { return home() + QStringLiteral("/.local/opt/Tool"); }

    // Every dialog goes to `step`, which gets the page and the pages seen so far.
    void drive(std::function<int(QDialog&, const QStringList&)> step)
    {
        // The same wrapper is registered 60 times, more than any test's page sequence needs. The
        // page name is recorded before `step` runs, so `seen` already counts the current visit.
        for (int i = 0; i < 60; ++i)
            m_dialogs.driveDialog([this, step](QDialog& page) {
                m_pages.append(page.objectName());
                return step(page, m_pages);
            });
    }

    // The hook reads the gauge and its percentage label when the status widget is shown. These
    // values are checked after FormCreate returns.
    int run()
    {
        TNimbiWizard wizard(setupFolder());
        wizard.OnStatusShown = [this](QWidget& status) {
            m_finalProgress = status.findChild<TBoxGauge*>(QStringLiteral("CompleteG"))->Progress();
            m_finalStatusText = status.findChild<QLabel*>(QStringLiteral("compp"))->text();
        };
        return wizard.FormCreate();
    }

    QStringList m_pages;
    int m_finalProgress = -1;
    QString m_finalStatusText;
};

TEST_F(WizardTest, AWholeInstallThroughEveryPageWithBackCancelAndResume)
{
    makeProduct();
    drive([&](QDialog& page, const QStringList& seen) {
        const QString name = page.objectName();
        const PageButtons& b = ButtonsOf(page);
        if (name == QLatin1String("TLogoDlg")) {
            EXPECT_FALSE(Button(page, "Button2")->isEnabled());
            return Click(page, b.next);
        }
        if (name == QLatin1String("TWelcomeDlg")) {
            EXPECT_EQ(Text(page, "IntroLabel"),
                      QStringLiteral("Welcome to the Tool Setup program."));
            EXPECT_EQ(Text(page, "WizTitle"), QStringLiteral("Tool version 2.0"));
            EXPECT_EQ(Text(page, "SetupType1"), QStringLiteral("Installation"));
            EXPECT_EQ(Text(page, "Label1"), QStringLiteral("Quorel's Installation Wizard v1.3"));
            // First Cancel and Resume, then Back to the splash page, then on.
            if (seen.count(name) == 1) return Click(page, b.cancel);
            if (seen.count(name) == 2) return Click(page, b.back);
            return Click(page, b.next);
        }
        if (name == QLatin1String("TExitDlg")) {
            EXPECT_EQ(Text(page, "WarnLabel"),
                      QStringLiteral("WARNING   Setup is not complete. If you exit Setup, Tool "
                                     "will not be installed correctly."));
            // On the exit question, Back is Resume. It returns to the page that was cancelled.
            return Click(page, b.back); // Resume
        }
        if (name == QLatin1String("TLicenseDlg")) {
            EXPECT_EQ(Text(page, "Memo1"), QStringLiteral("Terms.\nMore terms.\n"));
            return Click(page, b.next);
        }
        if (name == QLatin1String("TReadmeDlg")) {
            EXPECT_EQ(Text(page, "Label1"),
                      QStringLiteral(
                          "Additional info from Acme reguarding the use of Tool version 2.0."));
            EXPECT_EQ(Text(page, "Memo1"), QStringLiteral("Read me.\n"));
            return Click(page, b.next);
        }
        if (name == QLatin1String("TWizard")) {
            EXPECT_EQ(Text(page, "InstallEdit"), destination());
            EXPECT_FALSE(Text(page, "NoteLabel").isEmpty());
            EXPECT_EQ(page.findChild<QComboBox*>(QStringLiteral("GroupEdit"))->currentText(),
                      QStringLiteral("Tools"));
            // Back goes to the read-me page although the agreement is on too.
            if (seen.count(name) == 1) return Click(page, b.back);
            return Click(page, b.next);
        }
        if (name == QLatin1String("TSummery")) {
            // 300020 bytes divided by 1024 is 292.99. The page shows 292, so the fraction is
            // dropped.
            EXPECT_EQ(Text(page, "info1"),
                      QStringLiteral("Installation reguires 292 Kb of disk space."));
            EXPECT_TRUE(Text(page, "info2").startsWith(QStringLiteral("There is ")));
            // The summary shows the destination shortened to 35 characters, as ShortenPath gives
            // it.
            EXPECT_EQ(Text(page, "Destlabel"), ShortenPath(destination(), 35));
            EXPECT_EQ(Text(page, "GrouLabel"), QStringLiteral("Tools"));
            EXPECT_EQ(Text(page, "Button2"), QStringLiteral("&Install"));
            return Click(page, b.next);
        }
        if (name == QLatin1String("TFinnishedForm")) {
            EXPECT_EQ(Text(page, "FinishLabel"),
                      QStringLiteral("Setup is finnished installing Tool on your system."));
            return Click(page, b.next); // Exit
        }
        ADD_FAILURE() << "unexpected page " << name.toStdString();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(run(), 0);
    // Traced: the first welcome visit cancels and Resume returns to welcome. The second visit goes
    // Back to the splash page. The third goes on through license, read-me and directory, Back to
    // read-me, then directory, summary and finish.
    EXPECT_EQ(m_pages,
              (QStringList{u"TLogoDlg"_s, u"TWelcomeDlg"_s, u"TExitDlg"_s, u"TWelcomeDlg"_s,
                           u"TLogoDlg"_s, u"TWelcomeDlg"_s, u"TLicenseDlg"_s, u"TReadmeDlg"_s,
                           u"TWizard"_s, u"TReadmeDlg"_s, u"TWizard"_s, u"TSummery"_s,
                           u"TFinnishedForm"_s}));
    EXPECT_EQ(readFile(destination() + QStringLiteral("/tool")), kProgram);
    EXPECT_EQ(readFile(destination() + QStringLiteral("/guide.txt")), kGuide);
    EXPECT_EQ(m_finalProgress, 100);
    EXPECT_EQ(m_finalStatusText, QStringLiteral("100%"));
    EXPECT_EQ(tree(root() + QStringLiteral("/tmp")), QStringList()); // work folder gone
}

TEST_F(WizardTest, CancelAndExitOnEveryPageLeavesTheHomeAsItWas)
{
    // In each round, Cancel is pressed on one page and Next on all the others. The exit question
    // is always answered with Exit.
    for (const char* leaveOn :
         {"TLogoDlg", "TWelcomeDlg", "TLicenseDlg", "TReadmeDlg", "TWizard", "TSummery"}) {
        SCOPED_TRACE(leaveOn);
        makeProduct();
        const QStringList homeBefore = tree(home());
        // The handler and the page list are reset each round, so answers and pages from the
        // previous round do not carry over.
        m_dialogs = testsupport::RecordingDialogHandler();
        m_pages.clear();
        drive([&](QDialog& page, const QStringList&) {
            const PageButtons& b = ButtonsOf(page);
            if (page.objectName() == QLatin1String("TExitDlg")) return Click(page, b.next); // Exit
            return Click(page, page.objectName() == QLatin1String(leaveOn) ? b.cancel : b.next);
        });
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(m_pages.last(), QStringLiteral("TExitDlg"));
        // The page visited just before the exit question must be the one where Cancel was pressed.
        EXPECT_EQ(m_pages.value(m_pages.size() - 2), QString::fromLatin1(leaveOn));
        EXPECT_EQ(tree(home()), homeBefore);
        EXPECT_EQ(tree(root() + QStringLiteral("/tmp")), QStringList());
        // Leaving this way must show no message boxes.
        EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
    }
}

TEST_F(WizardTest, AMissingInstallLibraryEndsAtTheExitQuestion)
{
    // With every boot flag off, the run starts at the welcome page. Removing install.lib makes the
    // directory page fail.
    makeProduct("");
    QFile::remove(setupFolder() + QStringLiteral("/install.lib"));
    drive([&](QDialog& page, const QStringList& seen) {
        const PageButtons& b = ButtonsOf(page);
        if (page.objectName() == QLatin1String("TExitDlg"))
            return Click(page, seen.count(QStringLiteral("TExitDlg")) == 1 ? b.back : b.next);
        return Click(page, b.next);
    });
    EXPECT_EQ(run(), 0);
    // Resume comes back to the directory page, which fails the same way; then Exit.
    EXPECT_EQ(m_pages, (QStringList{u"TWelcomeDlg"_s, u"TWizard"_s, u"TExitDlg"_s, u"TWizard"_s,
                                    u"TExitDlg"_s}));
    EXPECT_EQ(m_dialogs.boxTexts(),
              (QStringList{u"Required installation file INSTALL.LIB not found"_s,
                           u"Required installation file INSTALL.LIB not found"_s}));
    EXPECT_FALSE(QFileInfo::exists(destination()));
}

TEST_F(WizardTest, BrowsingOrTypingAFolderWithTheMainProgramSwitchesToUpdate)
{
    makeProduct("");
    const QString previous = root() + u"/old"_s;
    const QString apps = root() + u"/apps"_s;
    writeFile(previous + u"/tool"_s, "old");
    QDir().mkpath(apps);
    QStringList browseTo{apps, previous};
    drive([&](QDialog& page, const QStringList&) {
        // The browse dialog is recognised by its class, since its object name is not in kButtons.
        // It is accepted with the next folder from `browseTo`, in order.
        if (QLatin1String(page.metaObject()->className()) == "TBrowseDirectoryDlg"_L1) {
            EXPECT_EQ(page.windowTitle(), u"Browse for Folder"_s);
            static_cast<TBrowseDirectoryDlg&>(page).setSelectedFolder(browseTo.takeFirst());
            return int(QDialog::Accepted);
        }
        const PageButtons& b = ButtonsOf(page);
        if (page.objectName() == "TWizard"_L1) {
            auto* edit = page.findChild<QLineEdit*>(u"InstallEdit"_s);
            // `apps` does not hold the main program "tool", so the product name is appended and
            // the field stays editable.
            Button(page, "Button1")->click(); // a folder without the product: its name added
            EXPECT_EQ(edit->text(), apps + u"/Tool"_s);
            EXPECT_TRUE(edit->isEnabled());
            // A typed path comes before the second browse, which replaces it.
            edit->setText(apps + u"/Tool2"_s);
            // `previous` holds a file named like MainEXE. The folder is therefore taken as it is,
            // the field and Browse are locked, and the setup type becomes Update.
            Button(page, "Button1")->click(); // the folder of a previous installation itself
            EXPECT_EQ(edit->text(), previous);
            EXPECT_FALSE(edit->isEnabled());
            EXPECT_FALSE(Button(page, "Button1")->isEnabled());
            EXPECT_EQ(Text(page, "SetupType1"), u"Update"_s);
            EXPECT_EQ(Text(page, "Label5"), u"Previous installation directory"_s);
        }
        if (page.objectName() == "TSummery"_L1) {
            EXPECT_EQ(Text(page, "Button2"), u"&Update"_s);
            EXPECT_EQ(Text(page, "Label2"),
                      u"Click Update to continue setup or click Cancel to exit Setup"_s);
            return Click(page, b.cancel);
        }
        if (page.objectName() == "TExitDlg"_L1) return Click(page, b.next);
        return Click(page, b.next);
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(browseTo.isEmpty());
    // Cancelling on the summary leaves the earlier installation's file untouched.
    EXPECT_EQ(readFile(previous + u"/tool"_s), "old");
}

TEST_F(WizardTest, RunOnTheFinishPageReportsAProgramThatCannotStartAndStillEnds)
{
    makeProduct(""); // the installed tool is not executable
    drive([&](QDialog& page, const QStringList&) {
        if (page.objectName() == "TFinnishedForm"_L1) return Click(page, "Button2");
        return Click(page, ButtonsOf(page).next);
    });
    EXPECT_EQ(run(), 0);
    // The failed start is expected to be the last message box shown.
    EXPECT_EQ(m_dialogs.boxTexts().last(), u"Error:5 executing Tool"_s);
    EXPECT_EQ(tree(root() + u"/tmp"_s), QStringList());
}

TEST_F(WizardTest, SummaryDisablesInstallWhenTheFileSystemIsTooSmall)
{
    makeProduct("");
    const QString small = root() + QStringLiteral("/small");
    QDir().mkpath(small);
    // Mounting needs privilege, so the test is skipped when the mount fails.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs CAP_SYS_ADMIN";
    struct Unmount
    {
        QString at;
        // A lazy detach unmounts the tmpfs at scope exit, even if the test failed while something
        // under it was still busy.
        ~Unmount() { ::umount2(QFile::encodeName(at).constData(), MNT_DETACH); }
    } unmount{small};
    drive([&](QDialog& page, const QStringList&) {
        const PageButtons& b = ButtonsOf(page);
        if (page.objectName() == QLatin1String("TWizard"))
            page.findChild<QLineEdit*>(QStringLiteral("InstallEdit"))
                ->setText(small + QStringLiteral("/Tool"));
        if (page.objectName() == QLatin1String("TSummery")) {
            EXPECT_FALSE(Button(page, "Button2")->isEnabled());
            // The expected text is built from the same free-space query. The value is in kilobytes
            // with digit grouping. A 64k tmpfs has less than the 292 Kb needed, so Install is
            // disabled.
            const qint64 free = platform::Drives::diskSpace(small).freeBytes;
            EXPECT_EQ(Text(page, "info2"), QStringLiteral("There is ") +
                                               TInstallEngine::GroupDigits(free / 1024) +
                                               QStringLiteral(" Kb of free disk space."));
            return Click(page, b.cancel);
        }
        if (page.objectName() == QLatin1String("TExitDlg")) return Click(page, b.next);
        return Click(page, b.next);
    });
    EXPECT_EQ(run(), 0);
    // After the cancel, the tmpfs must be empty again: the Tool folder made for the install is
    // gone.
    EXPECT_EQ(tree(small), QStringList()); // the folder made for it went again
}

TEST(WizardPages, ShortenPath)
{
    const struct
    {
        const char* path;
        const char* shortened;
    } cases[] = {
        {"/opt/Tool", "/opt/Tool"},
        {"/1234567890123456789012345678901234", "/1234567890123456789012345678901234"},
        {"/opt/Program Files/Very Long Folder/Product", "/.../Very Long Folder/Product"},
        {"/a/b/c/This-Name-Alone-Is-Longer-Than-Thirty-Five",
         "/.../This-Name-Alone-Is-Longer-Than-Thirty-Five"},
    };
    // "/" plus 34 digits is exactly 35 characters and is kept. In the third case, "/.../Very Long
    // Folder/Product" is 29 characters. Adding "/Program Files" would make it 43, so that folder
    // is replaced by "...". A last name longer than the limit is still kept whole.
    for (const auto& c : cases)
        EXPECT_EQ(ShortenPath(QString::fromLatin1(c.path), 35), QString::fromLatin1(c.shortened));
}

TEST(BackDrop, RunsFromTheColourAtTheTopToBlackIn256Bands)
{
    QWidget parent;
    parent.resize(300, 512);
    TBackDrop backdrop(&parent);
    const QImage up = backdrop.grab().toImage();
    EXPECT_EQ(up.size(), QSize(300, 512));
    EXPECT_EQ(up.pixelColor(150, 0), QColor(0, 0, 255));
    EXPECT_EQ(up.pixelColor(150, 511), QColor(0, 0, 0));
    // With 512 rows and 256 bands, each band is 2 pixels tall. Blue must never rise from one row
    // to the next.
    EXPECT_EQ(up.pixelColor(0, 256), QColor(0, 0, 127)); // band 128: 255 - 128 rounded
    for (int y = 1; y < 512; ++y)
        ASSERT_LE(up.pixelColor(10, y).blue(), up.pixelColor(10, y - 1).blue());

    // Running to the right, black is at the left edge and the chosen colour at the right edge.
    backdrop.setDirection(bdRight);
    backdrop.setColor(clYellow);
    const QImage right = backdrop.grab().toImage();
    EXPECT_EQ(right.pixelColor(0, 10), QColor(0, 0, 0));
    EXPECT_EQ(right.pixelColor(299, 10), QColor(255, 255, 0));
    EXPECT_EQ(TBackDrop::BandEdge(1, 300), 1); // 300 / 256 rounded
    // The last band's edge is the full width.
    EXPECT_EQ(TBackDrop::BandEdge(256, 300), 300);
}
