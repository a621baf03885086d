// Preferences: what one run saves the next one reads, the first run, the key named after the
// program file, a maximised window's bounds, and the preference commands.

#include "ExplorerFixture.h"
#include "explorer/ExplorerSettings.h"
#include "explorer/TDetailListView.h"
#include "platform/Registry.h"
#include "viewers/TATShell.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using platform::Registry;
using platform::RegistryRoot;
using testsupport::ShownBox;

namespace {

// Every setting these tests read or write lives under the local-machine root.
constexpr auto HKLM = RegistryRoot::LocalMachine;

// Tests compare the whole first-run question, line breaks and trailing spaces included, so any
// change to the wording must be made here as well.
const QString AskedOnFirstRun = u"Win Tarn will now prepare your system for first time run.\n\n"
                                "Win Tarn can associate itself with zip archives. This \n"
                                "enables several features that interact with the windows \n"
                                "explorer and desktop. This also can be set in the options.\n\n"
                                "Do you wish to associate Win Tarn with zip archives now"_s;

} // namespace

// Adds helpers that make program files and read back their stored settings through m_store.
class SettingsTest : public ExplorerFixture
{
protected:
    // A program file of this name in the test folder (the association needs it to exist).
    QString program(const QString& name) const
    {
        // The settings key is derived from this path, so each name gets its own key. Calling the
        // helper twice with one name truncates and returns the same file.
        const QString file = path(u"bin/"_s + name);
        // mkpath comes first because QFile does not create folders. The temporary QFile closes at
        // the end of its statement, leaving an empty file.
        QDir().mkpath(path(u"bin"_s));
        QFile(file).open(QIODevice::WriteOnly);
        return file;
    }
    int stored(const QString& programFile, const QString& name) const
    {
        // The key for a program file comes from KeyFor, and its Defaults subkey holds the
        // per-window values.
        const QString key = ExplorerSettings::DefaultsKey(ExplorerSettings::KeyFor(programFile));
        // -1 is returned when the value is absent, so a test can tell a missing value from a
        // stored zero.
        return m_store.readInteger(HKLM, key, name, -1);
    }
    QString storedText(const QString& key, const QString& name) const
    {
        return m_store.readString(HKLM, key, name);
    }
    // value(0) yields 0 rather than asserting when the splitter has no panes.
    int leftPanelWidth() const { return control<QSplitter>("CenterPanel")->sizes().value(0); }

    // Reads and writes the same keys the forms use; tests seed values before a form opens and
    // check them after it closes.
    Registry m_store;
};

// While a form is open its temp folder is noted under Defaults\Status. A second instance on the
// same key leaves the note alone, and closing the first clears it.
TEST_F(SettingsTest, SettingsSurviveARestart)
{
    const QString wintarn = program(u"wintarn"_s);
    const QString key = ExplorerSettings::KeyFor(wintarn);
    TExploreForm& first = newForm(wintarn);
    EXPECT_EQ(storedText(key + u"\\Defaults"_s, u"Status"_s), first.TempDir());
    {
        // A second instance finds the folder noted and leaves it to the first.
        TExploreForm second(nullptr, wintarn);
        // Saving from the second instance is the case under test: it must not replace the first
        // instance's note.
        second.findChild<QAction*>(u"SaveSetingsNow1"_s)->trigger();
        EXPECT_EQ(storedText(key + u"\\Defaults"_s, u"Status"_s), first.TempDir());
    }
    first.show();
    first.setGeometry(70, 130, 700, 420);
    control<QSplitter>("CenterPanel")->setSizes({250, 450});
    QFont font(u"DejaVu Serif"_s, 11);
    font.setItalic(true);
    // The font is italic, but on reload only bold comes back (see the check on the reloaded list
    // font).
    first.FontDialog1Apply(font);
    // Each action is toggled once from its first-run state: comments go on, toolbar and status
    // line go off, and stay-on-top goes on.
    for (const char* toggled : {"Comments1", "ToolBar1", "Statusline1", "StayonTop1"})
        control<QAction>(toggled)->trigger();
    // Sort key 3 reads back with the Extension1 action checked, and Desending1Click sets the
    // descending order.
    first.SetSortKey(3);
    first.Desending1Click();
    first.engine().setUseTempFile(false);
    first.setArchiveDir(folder());
    // Program, argument pattern and flag, compared as a whole after the restart.
    first.setScanner({u"/bin/sh"_s, u"-c %d"_s, true});
    first.setViewStyle(TDetailListView::vsReport);
    QHeaderView* columns = list().reportView()->header();
    columns->moveSection(FileListModel::colSize, 4); // Size dragged behind Ratio
    columns->resizeSection(FileListModel::colType, 150);
    // Closing saves because saving on exit is on after a first run.
    closeForm();

    // The version is stored with its spaces, and this text is what later runs find in place of a
    // first-run marker.
    EXPECT_EQ(storedText(key, u"Current Version"_s), u" 1 . 2"_s);
    EXPECT_EQ(storedText(key + u"\\Defaults"_s, u"Status"_s), QString());
    // Only the presence of the name is checked; its value comes back through UseTempFile after the
    // restart.
    EXPECT_TRUE(m_store.valueNames(HKLM, key + u"\\Defaults"_s).contains(u"UsetempFile"_s));
    EXPECT_EQ(stored(wintarn, u"DisplayType"_s), 4) << "details";

    // A stored version means the reopened form asks nothing, so the box count must stay the same.
    const qsizetype boxes = m_dialogs.boxes().size();
    TExploreForm& again = newForm(wintarn);
    again.show();
    EXPECT_EQ(m_dialogs.boxes().size(), boxes) << "no first-run question";
    // The saved geometry fits the screen, so Bounds returns it unchanged.
    EXPECT_EQ(again.geometry(), QRect(70, 130, 700, 420));
    EXPECT_EQ(leftPanelWidth(), 250);
    const QFont listFont = list().font();
    EXPECT_EQ(listFont.family(), u"DejaVu Serif"_s);
    EXPECT_EQ(listFont.pointSize(), 11);
    EXPECT_TRUE(listFont.bold()) << "any style is kept as bold";
    EXPECT_FALSE(control<QWidget>("CommentBox")->isHidden());
    EXPECT_TRUE(control<QWidget>("ToolBar")->isHidden());
    EXPECT_TRUE(control<QWidget>("StatusBar")->isHidden());
    EXPECT_TRUE(control<QAction>("Comments1")->isChecked());
    EXPECT_FALSE(control<QAction>("ToolBar1")->isChecked());
    EXPECT_TRUE(again.StayOnTop());
    EXPECT_TRUE(control<QAction>("StayonTop1")->isChecked());
    EXPECT_EQ(again.SortKey(), 3);
    EXPECT_TRUE(again.SortDescending());
    EXPECT_TRUE(control<QAction>("Desending1")->isChecked());
    // Sort key 3 saved earlier is shown through the Extension1 action.
    EXPECT_TRUE(control<QAction>("Extension1")->isChecked());
    EXPECT_FALSE(again.engine().UseTempFile());
    EXPECT_EQ(again.ArchiveDir(), folder());
    EXPECT_EQ(again.Scanner(), (ScannerSettings{u"/bin/sh"_s, u"-c %d"_s, true}));
    EXPECT_EQ(list().viewStyle(), TDetailListView::vsReport);
    QHeaderView* header = list().reportView()->header();
    EXPECT_EQ(header->visualIndex(FileListModel::colSize), 4);
    EXPECT_EQ(header->sectionSize(FileListModel::colType), 150);
    // Changing the list font resizes the report columns again, so the restored 150 is not kept at
    // any cost, yet no column collapses to zero.
    list().setFont(QFont(u"DejaVu Sans"_s, 14)); // a new font fits the columns again
    EXPECT_GT(header->sectionSize(FileListModel::colType), 0);
}

// Bounds moves saved bounds onto the available area and shrinks them to fit. The second half
// checks that a real form applies the same rule to the primary screen.
TEST_F(SettingsTest, SavedBoundsAreMovedAndShrunkOntoTheScreen)
{
    const QRect screen(0, 0, 1280, 1000);
    struct Case
    {
        const char* label;
        QRect saved;
        QRect shown;
        QRect available;
    };
    // Worked numbers: 1200+546 = 1746 exceeds 1280, so x becomes 1280-546 = 734, and 900+311 =
    // 1211 exceeds 1000, so y becomes 1000-311 = 689. 2560×2000 shrinks to 1280×1000 at 0,0. On a
    // screen starting at x 1280, x 100 is pulled up to 1280.
    const QList<Case> cases{
        {"inside", {50, 110, 546, 311}, {50, 110, 546, 311}, screen},
        {"saved at twice the scale", {100, 80, 2560, 2000}, {0, 0, 1280, 1000}, screen},
        {"off the right and bottom", {1200, 900, 546, 311}, {734, 689, 546, 311}, screen},
        {"off the top left", {-300, -50, 546, 311}, {0, 0, 546, 311}, screen},
        {"screen right of another",
         {100, 100, 800, 600},
         {1280, 100, 800, 600},
         {1280, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        // A fresh object per case, with only the four bound fields set.
        ExplorerSettings settings;
        settings.Left = c.saved.x();
        settings.Top = c.saved.y();
        settings.Width = c.saved.width();
        settings.Height = c.saved.height();
        EXPECT_EQ(settings.Bounds(c.available), c.shown) << c.label;
    }

    // The window opens within the screen it has, however large it was saved.
    const QString wintarn = program(u"wintarn"_s);
    const QString key = ExplorerSettings::KeyFor(wintarn);
    // Storing the version first keeps the form from treating this as a first run.
    m_store.writeString(HKLM, key, u"Current Version"_s, ProgramVersion);
    const QString defaults = ExplorerSettings::DefaultsKey(key);
    // Values far outside any screen, with the width and height larger than most.
    for (const auto& [name, value] : {std::pair{u"Left"_s, 4000}, std::pair{u"Top"_s, -200},
                                      std::pair{u"Width"_s, 3000}, std::pair{u"Height"_s, 2400}})
        m_store.writeInteger(HKLM, defaults, name, value);
    TExploreForm& window = newForm(wintarn);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The stored x is printed on failure to show where the window landed.
    EXPECT_TRUE(available.contains(window.geometry())) << window.geometry().x();
}

TEST_F(SettingsTest, OnlyAnEmptyVersionIsAFirstRun)
{
    const QString wintarn = program(u"wintarn"_s);
    // Queues Yes as the answer to the first box shown.
    m_dialogs.answerBoxes({BoxAnswer::Yes});
    TExploreForm& window = newForm(wintarn);
    window.show();
    EXPECT_EQ(m_dialogs.boxes(), (QList<ShownBox>{{BoxKind::Confirmation, BoxButtons::YesNo,
                                                   u"Win Tarn"_s, AskedOnFirstRun}}));
    // Yes associated zip archives with the program.
    viewers::TATShell zip(m_store);
    zip.setExtension(u".zip"_s);
    EXPECT_EQ(zip.KeyName, u"Win Tarn Zip Explorer"_s);
    EXPECT_EQ(zip.GetAssociatedProgram(), wintarn);

    // The window as a first run lays it out (the width stops at the window's minimum).
    EXPECT_EQ(window.geometry(), QRect(50, 110, 576, 311));
    EXPECT_EQ(leftPanelWidth(), 207);
    EXPECT_EQ(list().viewStyle(), TDetailListView::vsIcon);
    EXPECT_TRUE(control<QWidget>("CommentBox")->isHidden());
    EXPECT_FALSE(control<QWidget>("ToolBar")->isHidden());
    EXPECT_FALSE(control<QWidget>("StatusBar")->isHidden());
    EXPECT_FALSE(window.StayOnTop());
    EXPECT_TRUE(window.SaveSettingsOnExit());
    EXPECT_TRUE(window.engine().UseTempFile());
    EXPECT_EQ(list().font().family(), u"MS Sans Serif"_s);
    EXPECT_EQ(list().font().pointSize(), 8);

    // Any version text stored, even another program's, means the question was asked before.
    for (const QString& version : {u" 1 . 2"_s, u"0 . 9"_s}) {
        const QString other = program(u"other"_s);
        m_store.writeString(HKLM, ExplorerSettings::KeyFor(other), u"Current Version"_s, version);
        const qsizetype boxes = m_dialogs.boxes().size();
        newForm(other);
        EXPECT_EQ(m_dialogs.boxes().size(), boxes) << version.toStdString();
    }
}

TEST_F(SettingsTest, RenamedProgramReadsAndWritesItsOwnKey)
{
    // The key keeps the file's base name in its own case and drops any extension.
    EXPECT_EQ(ExplorerSettings::KeyFor(u"/opt/wintarn/bin/wintarn"_s), u"SOFTWARE\\wintarn"_s);
    EXPECT_EQ(ExplorerSettings::KeyFor(u"/x/WINTARN.EXE"_s), u"SOFTWARE\\WINTARN"_s);

    const QString wintarn = program(u"wintarn"_s);
    const QString renamed = program(u"tarnview"_s);
    newForm(wintarn).setGeometry(80, 90, 600, 300);
    closeForm();
    // The first program's first run asks exactly once.
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList{AskedOnFirstRun});

    // A renamed program has a key of its own, so it is asked again and starts at the first-run
    // position.
    TExploreForm& other = newForm(renamed);
    EXPECT_EQ(m_dialogs.boxTexts(), (QStringList{AskedOnFirstRun, AskedOnFirstRun}));
    EXPECT_EQ(other.geometry().topLeft(), QPoint(50, 110));
    other.setGeometry(10, 20, 640, 280);
    closeForm();
    // Each program's Left was written under its own key: 80 for the first and 10 for the renamed
    // one.
    EXPECT_EQ(stored(wintarn, u"Left"_s), 80);
    EXPECT_EQ(stored(renamed, u"Left"_s), 10);

    // Reopened, the first program reads its own 80,90. The box count stays at 2, so no question is
    // asked.
    EXPECT_EQ(newForm(wintarn).geometry().topLeft(), QPoint(80, 90));
    EXPECT_EQ(m_dialogs.boxes().size(), 2);
}

TEST_F(SettingsTest, MaximisedWindowSavesItsRestoredBounds)
{
    const QString wintarn = program(u"wintarn"_s);
    const QString key = ExplorerSettings::KeyFor(wintarn);
    // The version is stored so the form skips the first run and reads the seeded values.
    m_store.writeString(HKLM, key, u"Current Version"_s, ProgramVersion);
    const QString defaults = ExplorerSettings::DefaultsKey(key);
    // WindowState 1 is read back as maximised, as the check on isMaximized shows.
    const QList<std::pair<QString, int>> values{{u"Left"_s, 60},
                                                {u"Top"_s, 70},
                                                {u"Width"_s, 640},
                                                {u"Height"_s, 400},
                                                {u"WindowState"_s, 1}};
    for (const auto& [name, value] : values)
        m_store.writeInteger(HKLM, defaults, name, value);

    TExploreForm& window = newForm(wintarn);
    window.show();
    EXPECT_TRUE(window.isMaximized());
    // qWaitFor keeps processing events until the window manager has applied the maximised size,
    // giving up after its default timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() != QRect(60, 70, 640, 400); }))
        << "the maximised window fills the screen";
    // Every value is zeroed so the reads below prove that saving wrote them, rather than finding
    // the seeded numbers.
    for (const auto& [name, value] : values)
        m_store.writeInteger(HKLM, defaults, name, 0);
    control<QAction>("SaveSetingsNow1")->trigger();
    for (const auto& [name, value] : values)
        EXPECT_EQ(stored(wintarn, name), value) << name.toStdString();
}

TEST_F(SettingsTest, FontStayOnTopAndSavingCommands)
{
    TExploreForm& window = newForm();
    window.show();
    const QString key = ExplorerSettings::DefaultsKey(window.SettingsKey());

    QFont duringDialog;
    // The callback runs in place of the dialog's own loop, and its return value becomes the
    // dialog's result.
    m_dialogs.driveDialog([&](QDialog& dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(&dialog);
        // Any other dialog is refused, so only the font dialog is driven.
        if (fonts == nullptr) return int(QDialog::Rejected);
        fonts->setCurrentFont(QFont(u"DejaVu Sans Mono"_s, 12));
        // Apply is clicked while the dialog stays open, and the list's font is read at once.
        fonts->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
        duringDialog = list().font();
        // A different font is chosen before accepting. The final font is the one current at
        // accept, not the one applied earlier.
        fonts->setCurrentFont(QFont(u"DejaVu Serif"_s, 10));
        return int(QDialog::Accepted);
    });
    control<QAction>("Font1")->trigger();
    EXPECT_EQ(duringDialog.family(), u"DejaVu Sans Mono"_s) << "Apply shows the font at once";
    EXPECT_EQ(duringDialog.pointSize(), 12);
    EXPECT_EQ(list().font().family(), u"DejaVu Serif"_s);
    EXPECT_EQ(list().font().pointSize(), 10);

    auto* stayOnTop = control<QAction>("StayonTop1");
    stayOnTop->trigger();
    EXPECT_TRUE(stayOnTop->isChecked());
    EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    stayOnTop->trigger();
    EXPECT_FALSE(stayOnTop->isChecked());
    EXPECT_FALSE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);

    // Saving on exit is off in this store: closing saves nothing; turning it on saves.
    auto* saveOnExit = control<QAction>("SaveSettingsonExit1");
    // Unlike a first run, saving on exit starts off for this form.
    EXPECT_FALSE(saveOnExit->isChecked());
    closeForm();
    // With saving on exit off, closing wrote no font at all.
    EXPECT_FALSE(m_store.valueExists(HKLM, key, u"FontName"_s));
    newForm();
    // Turning the option on and then closing writes the settings, including the default font and
    // SaveOnExit.
    control<QAction>("SaveSettingsonExit1")->trigger();
    EXPECT_TRUE(control<QAction>("SaveSettingsonExit1")->isChecked());
    closeForm();
    EXPECT_EQ(storedText(key, u"FontName"_s), u"MS Sans Serif"_s);
    EXPECT_EQ(m_store.readBool(HKLM, key, u"SaveOnExit"_s, false), true);

    // Save Setings Now writes at once.
    newForm();
    list().setFont(QFont(u"DejaVu Sans"_s, 9));
    // Writes immediately, without closing the form.
    control<QAction>("SaveSetingsNow1")->trigger();
    EXPECT_EQ(storedText(key, u"FontName"_s), u"DejaVu Sans"_s);
}
