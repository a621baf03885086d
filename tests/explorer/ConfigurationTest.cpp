// The Configuration dialog: choosing a virus scanner through the folder browser, refusing a
// scanner path that names no file, confirming that temporary files go, the association box, and
// what reaches the window.

#include "ExplorerFixture.h"
#include "explorer/ExplorerSettings.h"
#include "explorer/HelpWindow.h"
#include "explorer/TOptionForm.h"
#include "platform/Registry.h"
#include "viewers/TATShell.h"
#include "widgets/TBrowseDirectoryDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using platform::RegistryRoot;
using testsupport::ShownBox;

namespace {

// Shared opening of both confirmation questions; each expected box text is this prefix followed by
// its question.
const QString TempFileRisk = u"Using no temporary files while adding or removing files after a "
                             "archive has been created may cause the archive to become corrupt."
                             "\n\n"_s;

// Looks a widget up by object name; when it is missing, a non-fatal failure names it and null is
// returned.
template <typename T> T* child(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Picks a line of the scanner list as a person does.
void pickScanner(QDialog& form, int line)
{
    auto* box = child<QComboBox>(form, "ScanBox");
    box->setCurrentIndex(line);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it
    // is emitted here to run the form's handler as a real pick would.
    Q_EMIT box->activated(line);
}

} // namespace

class ConfigurationTest : public ExplorerFixture
{
protected:
    // Runs Configuration with `driver` working the dialog (and any it opens) and returning how
    // it closes.
    void configure(const testsupport::RecordingDialogHandler::DialogDriver& driver)
    {
        // The driver also checks that the dialog it gets is a TOptionForm, and its return value
        // becomes the dialog's result.
        m_dialogs.driveDialog([driver](QDialog& dialog) {
            EXPECT_TRUE(qobject_cast<TOptionForm*>(&dialog) != nullptr);
            return driver(dialog);
        });
        control<QAction>("Configuration1")->trigger();
    }
};

TEST_F(ConfigurationTest, PickingAScannerBrowsesForTheFolderItIsIn)
{
    // An empty TBSCAN.EXE in its own folder lets the browser enable OK there but not in the test
    // folder itself.
    QDir().mkpath(path(u"scanners"_s));
    const QString tbscan = path(u"scanners/TBSCAN.EXE"_s);
    QFile(tbscan).open(QIODevice::WriteOnly);
    TExploreForm& window = openArchive(makeExampleArchive());

    // Each flag starts at the opposite of its expected value, so a browser driver that never ran
    // fails the checks below.
    bool okAtStart = true, okWithoutProgram = true, okWithProgram = false;
    QString browserTitle, browserCaption, clamParameters;
    QString pickedText, pickedParameters, cancelledText, cancelledParameters;
    bool parametersEnabled = false, parametersEnabledAfterCancel = true;
    configure([&](QDialog& form) {
        // The browser for TBSCAN.EXE: OK only where the program is.
        m_dialogs.driveDialog([&](QDialog& dialog) {
            auto* browser = qobject_cast<TBrowseDirectoryDlg*>(&dialog);
            // Any dialog other than the browser is rejected, so an unexpected dialog cannot accept
            // a folder.
            if (browser == nullptr) return int(QDialog::Rejected);
            browserTitle = browser->title();
            browserCaption = browser->windowTitle();
            okAtStart = browser->okEnabled();
            browser->setSelectedFolder(folder());
            okWithoutProgram = browser->okEnabled();
            browser->setSelectedFolder(path(u"scanners"_s));
            okWithProgram = browser->okEnabled();
            return int(QDialog::Accepted);
        });
        pickScanner(form, 5); // TBSCAN.EXE
        pickedText = child<QComboBox>(form, "ScanBox")->currentText();
        pickedParameters = child<QLineEdit>(form, "ScanEdit")->text();
        parametersEnabled = child<QLineEdit>(form, "ScanEdit")->isEnabled();

        // CLAMSCAN, browsing cancelled: back to no scanner.
        m_dialogs.driveDialog([&](QDialog&) {
            clamParameters = child<QLineEdit>(form, "ScanEdit")->text();
            return int(QDialog::Rejected);
        });
        pickScanner(form, 7);
        cancelledText = child<QComboBox>(form, "ScanBox")->currentText();
        cancelledParameters = child<QLineEdit>(form, "ScanEdit")->text();
        parametersEnabledAfterCancel = child<QLineEdit>(form, "ScanEdit")->isEnabled();

        m_dialogs.driveDialog([&](QDialog& dialog) {
            qobject_cast<TBrowseDirectoryDlg*>(&dialog)->setSelectedFolder(path(u"scanners"_s));
            return int(QDialog::Accepted);
        });
        // TBSCAN.EXE is picked again and accepted, so it is the scanner saved when the form
        // closes.
        pickScanner(form, 5);
        child<QCheckBox>(form, "ScanMin")->setChecked(true);
        return int(QDialog::Accepted);
    });

    EXPECT_EQ(browserTitle, u"Select folder virus scanner is in"_s);
    EXPECT_EQ(browserCaption, u"Browse for Folder"_s);
    EXPECT_FALSE(okAtStart);
    EXPECT_FALSE(okWithoutProgram);
    EXPECT_TRUE(okWithProgram);
    EXPECT_EQ(pickedText, tbscan);
    EXPECT_EQ(pickedParameters, u"*.* %d ln=%f lo nb nm"_s);
    EXPECT_TRUE(parametersEnabled);
    EXPECT_EQ(clamParameters, u"-r --log=%f %d"_s);
    EXPECT_EQ(cancelledText, u"(NONE)"_s);
    EXPECT_EQ(cancelledParameters, QString());
    EXPECT_FALSE(parametersEnabledAfterCancel);
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());

    // The path and parameters come from the last pick, and the flag follows the ScanMin box
    // checked just before OK.
    EXPECT_EQ(window.Scanner(), (ScannerSettings{tbscan, u"*.* %d ln=%f lo nb nm"_s, true}));
    // IdleUpdate refreshes which buttons are enabled; the Scan button depends on a scanner being
    // set.
    window.IdleUpdate();
    EXPECT_TRUE(control<QToolButton>("ExplorerButton6")->isEnabled()) << "Scan has a scanner";
}

TEST_F(ConfigurationTest, AScannerPathMustNameAFile)
{
    TExploreForm& window = newForm();
    // /bin/sh names an existing file, so the loaded path should survive the check made when focus
    // leaves the box.
    window.setScanner({u"/bin/sh"_s, u"-x"_s, false});
    QString loaded, afterExit, afterMissingExit;
    bool stayedOpen = false;
    configure([&](QDialog& form) {
        auto* box = child<QComboBox>(form, "ScanBox");
        auto* parameters = child<QLineEdit>(form, "ScanEdit");
        // The form is made active first; focus changes, and with them the check on leaving the
        // box, only take effect in an active window.
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        // Moving focus into the box and then out to the parameters gives the box the focus-out
        // that triggers the path check.
        auto leaveBox = [&] {
            box->setFocus(Qt::TabFocusReason);
            parameters->setFocus(Qt::TabFocusReason);
        };
        loaded = box->currentText();
        leaveBox(); // a loaded path that names a file survives leaving the box
        afterExit = box->currentText();

        box->setEditText(u"/no/such/scanner"_s);
        // Clicking OK with a missing path keeps the form open and shows the "Can not find the
        // program" box, checked below.
        child<QPushButton>(form, "Button1")->click(); // OK, the focus still in the box
        stayedOpen = form.isVisible();
        // After the failed OK, leaving the box resets the bad path to (NONE).
        leaveBox();
        afterMissingExit = box->currentText();

        // Help opens the help window on the Configuration topic; the check below reads the text at
        // its top-left corner.
        child<QPushButton>(form, "Button3")->click(); // Help
        box->setEditText(u"/bin/sh"_s);
        child<QLineEdit>(form, "ScanEdit")->setText(u"-c true"_s);
        child<QPushButton>(form, "Button1")->click();
        // form.result() passes on the code the final OK click set, so the handler reports the
        // dialog as accepted.
        return form.result();
    });
    EXPECT_EQ(loaded, u"/bin/sh"_s);
    EXPECT_EQ(afterExit, u"/bin/sh"_s);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_dialogs.boxes(),
              (QList<ShownBox>{{BoxKind::Information, BoxButtons::Ok, u"Win Tarn"_s,
                                u"Can not find the program \"/no/such/scanner\". Make sure that "
                                "the correct path is included."_s}}));
    EXPECT_EQ(afterMissingExit, u"(NONE)"_s);
    ASSERT_NE(window.helpWindow(), nullptr);
    EXPECT_TRUE(window.helpWindow()->isVisible());
    EXPECT_EQ(window.helpWindow()->browser()->cursorForPosition(QPoint(4, 4)).block().text(),
              u"Configuration"_s);
    EXPECT_EQ(window.Scanner(), (ScannerSettings{u"/bin/sh"_s, u"-c true"_s, false}));
}

TEST_F(ConfigurationTest, TurningTemporaryFilesOffIsConfirmed)
{
    TExploreForm& window = newForm();
    // Temporary files are on by default; the later checks depend on this starting state.
    ASSERT_TRUE(window.engine().UseTempFile());

    // No keeps the dialog open; Cancel then changes nothing.
    m_dialogs.answerBoxes({BoxAnswer::No});
    bool openAfterNo = false;
    configure([&](QDialog& form) {
        child<QCheckBox>(form, "TempBox")->setChecked(false);
        child<QPushButton>(form, "Button1")->click();
        openAfterNo = form.isVisible();
        // Button2 cancels, so declining and then cancelling must leave UseTempFile on.
        child<QPushButton>(form, "Button2")->click();
        return form.result();
    });
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(m_dialogs.boxes(),
              (QList<ShownBox>{{BoxKind::Warning, BoxButtons::YesNo, u"Win Tarn"_s,
                                TempFileRisk + u"Are you sure you want to use NO temporary "
                                               "files?"_s}}));
    EXPECT_TRUE(window.engine().UseTempFile());
    EXPECT_FALSE(window.OnlyFloppies());

    // Floppies only: the temporary-file box goes off and out of reach; Yes closes.
    m_dialogs.answerBoxes({BoxAnswer::Yes});
    bool tempBoxEnabled = true;
    configure([&](QDialog& form) {
        // Turning on floppies only unchecks and disables the temporary-file box, so OK asks the
        // floppy question instead.
        child<QCheckBox>(form, "Floppybox")->click();
        tempBoxEnabled = child<QCheckBox>(form, "TempBox")->isEnabled();
        EXPECT_FALSE(child<QCheckBox>(form, "TempBox")->isChecked());
        child<QPushButton>(form, "Button1")->click();
        return form.result();
    });
    EXPECT_FALSE(tempBoxEnabled);
    // The box list keeps the first run's box at index 0, so the floppy question is at index 1.
    EXPECT_EQ(m_dialogs.boxTexts().value(1),
              TempFileRisk +
                  u"Are you sure you wish to use temporary files only on floppy disks?"_s);
    EXPECT_FALSE(window.engine().UseTempFile());
    EXPECT_TRUE(window.OnlyFloppies());

    // The dialog opens as it was left, and the choices are saved with the others.
    bool floppies = false, temp = true, tempEnabled = true;
    configure([&](QDialog& form) {
        floppies = child<QCheckBox>(form, "Floppybox")->isChecked();
        temp = child<QCheckBox>(form, "TempBox")->isChecked();
        tempEnabled = child<QCheckBox>(form, "TempBox")->isEnabled();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(floppies);
    EXPECT_FALSE(temp);
    EXPECT_FALSE(tempEnabled);
    // The fixture turns off saving on exit, so the settings are saved explicitly before the store
    // is read.
    window.SaveSettings();
    const platform::Registry store;
    const QString defaults = ExplorerSettings::DefaultsKey(window.SettingsKey());
    // Each default is the opposite of the expected value, so a missing value fails the check.
    EXPECT_TRUE(store.readBool(RegistryRoot::LocalMachine, defaults, u"OnlyFloppies"_s, false));
    EXPECT_FALSE(store.readBool(RegistryRoot::LocalMachine, defaults, u"UseTempFile"_s, true));
}

TEST_F(ConfigurationTest, AssociationFollowsItsBox)
{
    QDir().mkpath(path(u"bin"_s));
    // A program file registered with the current version under its own key, as the fixture does
    // for the test binary, is used as the window's program, so the association points at this
    // path.
    const QString wintarn = path(u"bin/wintarn"_s);
    QFile(wintarn).open(QIODevice::WriteOnly);
    const platform::Registry store;
    store.writeString(RegistryRoot::LocalMachine, ExplorerSettings::KeyFor(wintarn),
                      u"Current Version"_s, ProgramVersion);
    newForm(wintarn);
    // A fresh TATShell on each call reads the association as it stands in the store at that
    // moment.
    auto associatedProgram = [&] {
        viewers::TATShell zip(store);
        zip.setExtension(u".zip"_s);
        return zip.GetAssociatedProgram();
    };
    // The .zip extension must not already point at this program, or the first check below would
    // pass without the dialog doing anything.
    ASSERT_NE(associatedProgram(), wintarn);

    bool checkedAtStart = true;
    configure([&](QDialog& form) {
        checkedAtStart = child<QCheckBox>(form, "AssocBox")->isChecked();
        child<QCheckBox>(form, "AssocBox")->setChecked(true);
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(checkedAtStart);
    EXPECT_EQ(associatedProgram(), wintarn);
    EXPECT_TRUE(store.keyExists(RegistryRoot::ClassesRoot, u"Win Tarn Zip Explorer"_s));

    configure([&](QDialog& form) {
        checkedAtStart = child<QCheckBox>(form, "AssocBox")->isChecked();
        child<QCheckBox>(form, "AssocBox")->setChecked(false);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(checkedAtStart);
    // Unchecking the box removes both the .zip key and the program's class key, not just the link
    // between them.
    EXPECT_FALSE(store.keyExists(RegistryRoot::ClassesRoot, u".zip"_s));
    EXPECT_FALSE(store.keyExists(RegistryRoot::ClassesRoot, u"Win Tarn Zip Explorer"_s));
    EXPECT_NE(associatedProgram(), wintarn);
}
