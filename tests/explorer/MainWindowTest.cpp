// The main window: status texts, button rules in and out of the busy state, hints, opening,
// closing, the comment box and what the window leaves behind.

#include "ExplorerFixture.h"
#include "explorer/TDetailListView.h"
#include "platform/ProfileFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using testsupport::ArchiveFile;

namespace {

// The large tool bar buttons, in the order enabledLargeButtons reports them; expected lists must
// follow this order.
const char* const LargeButtons[] = {"ExplorerButton3", "ExplorerButton1", "ExplorerButton4",
                                    "ExplorerButton5", "ExplorerButton8", "ExplorerButton2",
                                    "ExplorerButton6", "ExplorerButton7"};

// Reads the zip comment with the external unzip tool, so the check does not depend on the
// program's own reader; trimming drops surrounding white space from unzip's output.
QString archiveComment(const QString& archive)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-z"_s, u"-qq"_s, archive});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput()).trimmed();
}

// WINTARN_ZIPLIB_DIR comes from the build; tests that need the shared library skip when it is
// absent.
bool libraryBuilt(const QString& name)
{
    return QFile::exists(QStringLiteral(WINTARN_ZIPLIB_DIR) + u"/lib"_s + name + u".so"_s);
}

} // namespace

class MainWindowTest : public ExplorerFixture
{
protected:
    // Only buttons that are enabled right now are kept, in LargeButtons order.
    QStringList enabledLargeButtons() const
    {
        QStringList names;
        for (const char* name : LargeButtons) {
            if (control<QToolButton>(name)->isEnabled()) names << QString::fromLatin1(name);
        }
        return names;
    }
    // StatusLine holds the object count, StatusLb the selected and total sizes.
    QString statusLine() const { return control<QLabel>("StatusLine")->text(); }
    QString sizeText() const { return control<QLabel>("StatusLb")->text(); }
};

TEST_F(MainWindowTest, WithoutAnArchiveOnlyNewAndOpenWork)
{
    TExploreForm& window = newForm();
    window.IdleUpdate();
    // The count text starts with two spaces.
    EXPECT_EQ(statusLine(), u"  0 object(s)"_s);
    EXPECT_EQ(sizeText(), QString());
    EXPECT_EQ(control<QLabel>("RightHdr")->text(), QString());
    EXPECT_EQ(enabledLargeButtons(), (QStringList{u"ExplorerButton3"_s, u"ExplorerButton1"_s}));
    EXPECT_FALSE(control<QWidget>("ComboBox1")->isEnabled());
    EXPECT_EQ(window.minimumSize(), QSize(576, 250));
    // The window refuses to shrink below its minimum, so the resize is clamped back to 576 by 250.
    window.resize(100, 100);
    EXPECT_EQ(window.size(), QSize(576, 250));
}

TEST_F(MainWindowTest, StatusTextsFollowTheSelection)
{
    // Files of 1000, 2000 and 2000 bytes: 5000 in all.
    const QString flat = makeArchive(u"flat.zip"_s, {{u"ONE.BIN"_s, QByteArray(1000, 'x')},
                                                     {u"TWO.BIN"_s, QByteArray(2000, 'y')},
                                                     {u"SUB/THREE.BIN"_s, QByteArray(2000, 'z')}});
    struct Case
    {
        const char* label;
        QList<int> selected;
        QString line;
        QString size;
    };
    // Row 0 is the SUB folder and rows 1 and 2 are ONE.BIN and TWO.BIN. With nothing selected, the
    // shown files' 3000 bytes give 3KB, and the 5000-byte total gives 5KB in brackets. A folder
    // adds nothing to the selected size, so a folder plus ONE.BIN gives 1000bytes.
    const QList<Case> cases{
        {"nothing selected", {}, u"  3 object(s)"_s, u" 3KB ( 5KB )"_s},
        {"two files", {1, 2}, u"  2 object(s) selected"_s, u" 3KB ( 5KB )"_s},
        {"a folder alone", {0}, u"  1 object(s) selected"_s, u" 0bytes ( 5KB )"_s},
        {"folder and file", {0, 1}, u"  2 object(s) selected"_s, u" 1000bytes ( 5KB )"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case opens the archive afresh, so no selection is left over from the case before.
        TExploreForm& window = openArchive(flat);
        for (int row : c.selected)
            list().selectRow(row);
        // The labels are only brought up to date by IdleUpdate.
        window.IdleUpdate();
        EXPECT_EQ(statusLine(), c.line);
        EXPECT_EQ(sizeText(), c.size);
    }
    // Without folders the total is left out when nothing is selected.
    TExploreForm& window = openArchive(
        makeArchive(u"nofolders.zip"_s, {{u"A.BIN"_s, QByteArray(1500, 'a')}, {u"B.BIN"_s, "b"}}));
    // 1500 + 1 = 1501 bytes is about 1.47 KB, which rounds to 1KB.
    window.IdleUpdate();
    EXPECT_EQ(sizeText(), u" 1KB"_s);
    // The header shows the archive's name in upper case, although the file is named in lower case.
    EXPECT_EQ(control<QLabel>("RightHdr")->text(), u" Contents of \"NOFOLDERS.ZIP\""_s);
    EXPECT_EQ(control<QLabel>("LeftHdrText")->toolTip(), folder());
}

TEST_F(MainWindowTest, ButtonsFollowSelectionAndStayLockedUntilTheOuterBusyPairEnds)
{
    TExploreForm& window = openArchive(makeExampleArchive());
    window.IdleUpdate();
    // With an archive open, Add and the fourth large button join New and Open; View and Delete
    // still wait for a selection.
    EXPECT_EQ(enabledLargeButtons(), (QStringList{u"ExplorerButton3"_s, u"ExplorerButton1"_s,
                                                  u"ExplorerButton4"_s, u"ExplorerButton2"_s}));
    list().selectRow(2); // A.TXT
    window.IdleUpdate();
    EXPECT_TRUE(control<QToolButton>("ExplorerButton8")->isEnabled()); // View
    EXPECT_TRUE(control<QToolButton>("ExplorerButton5")->isEnabled()); // Delete
    // Cut and copy are offered only when the focused row is the selected A.TXT.
    EXPECT_TRUE(window.CanCutCopy() == (list().focusedRow() == 2));

    // Working on a temporary copy is what makes Abort available during the busy state.
    window.engine().setUseTempFile(true);
    // As the test uses it, SetBusy(false) begins a busy period and SetBusy(true) ends one, and the
    // periods nest; two calls here open an outer and an inner pair.
    window.SetBusy(false);
    window.SetBusy(false);
    // Locked means every large button, the tree, the list and the tool bar are disabled, while
    // Abort is enabled.
    auto locked = [&] {
        return enabledLargeButtons().isEmpty() && !tree().isEnabled() && !list().isEnabled() &&
               !control<QWidget>("ToolBar")->isEnabled() &&
               control<QToolButton>("AbortBtn")->isEnabled();
    };
    EXPECT_TRUE(locked());
    // An idle update must not undo the lock while a pair is still open.
    window.IdleUpdate();
    EXPECT_TRUE(locked());
    window.SetBusy(true);
    window.IdleUpdate();
    EXPECT_TRUE(locked()) << "the inner pair ended, the outer one still runs";
    window.SetBusy(true);
    window.IdleUpdate();
    EXPECT_FALSE(locked());
    EXPECT_TRUE(control<QToolButton>("ExplorerButton8")->isEnabled());

    // An unmatched end does not leave the next operation unlocked.
    window.SetBusy(true);
    // The extra end at count zero is not banked, so this begin leaves the window busy and its
    // buttons disabled; the call after it closes the pair.
    window.SetBusy(false);
    EXPECT_TRUE(window.Busy());
    EXPECT_TRUE(enabledLargeButtons().isEmpty());
    window.SetBusy(true);

    // Abort is offered only while the engine works on a temporary copy.
    window.engine().setUseTempFile(false);
    // Without a temporary copy, the busy state offers no Abort.
    window.SetBusy(false);
    EXPECT_FALSE(control<QToolButton>("AbortBtn")->isEnabled());
    window.SetBusy(true);
}

TEST_F(MainWindowTest, OnlyHintsLongerThanAToolTipReachTheStatusBar)
{
    TExploreForm& window = newForm();
    auto* hint = control<QLabel>("HintLb");
    auto* size = control<QLabel>("StatusLb");
    // A 13-character hint is treated as tool-tip length and leaves the hint label hidden.
    window.ShowHintInStatus(u"Thirteen char"_s);
    EXPECT_TRUE(hint->isHidden());
    // A 14-character status tip arrives through the event path and takes the size label's place.
    QStatusTipEvent tip(u"Fourteen chars"_s);
    QCoreApplication::sendEvent(&window, &tip);
    EXPECT_FALSE(hint->isHidden());
    EXPECT_TRUE(size->isHidden());
    EXPECT_EQ(hint->text(), u"Fourteen chars"_s);
    // An empty hint hides the hint label again and brings the size label back.
    window.ShowHintInStatus(QString());
    EXPECT_TRUE(hint->isHidden());
    EXPECT_FALSE(size->isHidden());
}

TEST_F(MainWindowTest, OpenAsksForAnArchiveWhereTheLastOneWas)
{
    const QString first = makeExampleArchive();
    TExploreForm& window = openArchive(first);
    const QString second = makeArchive(u"second.zip"_s, {{u"X.TXT"_s, "x"}}, u"Second comment"_s);
    // The queued pick answers the file dialog that Open shows.
    m_dialogs.answerPick({second});
    window.ExplorerButton1Click();
    ASSERT_EQ(m_dialogs.picks().size(), 1);
    EXPECT_EQ(m_dialogs.picks()[0].kind, platform::PickerKind::OpenFile);
    EXPECT_EQ(m_dialogs.picks()[0].title, u"Open Archive"_s);
    // The dialog starts in the folder of the archive that is open now.
    EXPECT_EQ(m_dialogs.picks()[0].startPath, folder());
    EXPECT_EQ(treeDump(), u"SECOND.ZIP\n"_s);
    EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toPlainText(), u"Second comment"_s);

    // Cancelled: nothing changes.
    window.ExplorerButton1Click();
    // No pick is queued for this second click, so the archive stays the second one.
    EXPECT_EQ(window.engine().ZipFileName(), second);
}

TEST_F(MainWindowTest, ClosingWhileBusyAsksFirst)
{
    TExploreForm& window = openArchive(makeExampleArchive());
    window.SetBusy(false);
    // The first close attempt is answered No, so the close event must be ignored.
    m_dialogs.answerBoxes({BoxAnswer::No});
    QCloseEvent refused;
    QCoreApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(m_dialogs.boxes().value(0).kind, BoxKind::Confirmation);
    EXPECT_EQ(m_dialogs.boxes().value(0).buttons, BoxButtons::YesNo);
    EXPECT_EQ(m_dialogs.boxTexts().value(0),
              u"Currently performing a task on a archive. Do you still wish to close "
              "\"Win Tarn\"?"_s);
    m_dialogs.answerBoxes({BoxAnswer::Yes});
    QCloseEvent accepted;
    QCoreApplication::sendEvent(&window, &accepted);
    // When answered Yes, the window closes but leaves the engine's archive name set; the
    // SetBusy(true) call below ends the busy period opened above.
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_FALSE(window.engine().ZipFileName().isEmpty()) << "closing while busy keeps it open";
    window.SetBusy(true);
}

TEST_F(MainWindowTest, PrivateTempFolderAndProgramPathLiveForOneRun)
{
    // The inner block ends the test's use of the first window before a new one replaces it.
    QString temp;
    {
        TExploreForm& window = newForm();
        temp = window.TempDir();
        ASSERT_FALSE(temp.isEmpty());
        EXPECT_TRUE(temp.startsWith(path(u"tmp/"_s)));
        EXPECT_TRUE(QFileInfo(temp).isDir());
        // The mask 0x0077 covers the group and other permission bits; none may be set.
        EXPECT_EQ(QFileInfo(temp).permissions() & 0x0077, 0) << "only its owner may use it";
        EXPECT_EQ(window.engine().TempPath(), temp);
        // A file is left inside on purpose, so removing the folder must also work when it is not
        // empty.
        QFile(temp + u"/left.txt"_s).open(QIODevice::WriteOnly);
        // The window records the program's folder under WINTARN/Path in win.ini.
        EXPECT_EQ(platform::ProfileFile::readString(path(u"config/wintarn/win.ini"_s), u"WINTARN"_s,
                                                    u"Path"_s),
                  QCoreApplication::applicationDirPath());
    }
    newForm(); // the first window is gone
    // Once newForm has replaced the first window, its folder and the file in it must be gone.
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST_F(MainWindowTest, EditedCommentIsWrittenWhenTheArchiveIsLeft)
{
    // Writing the comment needs libtarnzip.so, so the test skips without it.
    if (!libraryBuilt(u"tarnzip"_s)) GTEST_SKIP() << "libtarnzip.so is not built";
    const QString archive = makeArchive(u"note.zip"_s, {{u"A.TXT"_s, "a"}}, u"Old"_s);
    TExploreForm& window = openArchive(archive);
    auto* memo = control<QPlainTextEdit>("Memo1");
    memo->selectAll();
    memo->insertPlainText(u"New comment"_s);
    // Closing the archive is the point at which the edited comment gets written.
    window.CloseArchive1Click();
    EXPECT_EQ(archiveComment(archive), u"New comment"_s);

    // An emptied box writes nothing.
    openArchive(archive);
    control<QPlainTextEdit>("Memo1")->clear();
    // The box is marked modified even though it is empty, so only the emptiness can keep the old
    // comment in place.
    control<QPlainTextEdit>("Memo1")->document()->setModified(true);
    form().CloseArchive1Click();
    EXPECT_EQ(archiveComment(archive), u"New comment"_s);
}

TEST_F(MainWindowTest, TypingStopsAtTheCommentLimit)
{
    newForm();
    auto* memo = control<QPlainTextEdit>("Memo1");
    memo->insertPlainText(QString(230, u'a'));
    memo->insertPlainText(QString(30, u'b'));
    // 230 a's plus 30 b's keeps only 10 b's, which puts the limit at 240 characters.
    EXPECT_EQ(memo->toPlainText(), QString(230, u'a') + QString(10, u'b'));
}

// The title names the open archive, so windows can be told apart; without an archive the
// comment box takes no typing (there is nothing to keep it in).
TEST_F(MainWindowTest, TitleAndCommentBoxFollowTheOpenArchive)
{
    TExploreForm& window = newForm();
    window.IdleUpdate();
    auto* memo = control<QPlainTextEdit>("Memo1");
    EXPECT_EQ(window.windowTitle(), u"Win Tarn"_s);
    EXPECT_FALSE(memo->isEnabled());
    const QString archive = makeExampleArchive();
    // The archive is set and then refreshed before the title and the box are checked.
    window.SetArchive(archive);
    window.RefreshContents();
    window.IdleUpdate();
    EXPECT_EQ(window.windowTitle(), u"Win Tarn - example.zip"_s);
    EXPECT_TRUE(memo->isEnabled());
    window.CloseArchive1Click();
    window.IdleUpdate();
    EXPECT_EQ(window.windowTitle(), u"Win Tarn"_s);
    EXPECT_FALSE(memo->isEnabled());
}

// Every tool button's picture is exactly its icon size (captions under the large ones line
// up), and its disabled form stands out clearly less from the tool bar than its enabled form.
TEST_F(MainWindowTest, ToolPicturesHaveOneSizeAndAClearDisabledForm)
{
    TExploreForm& window = newForm();
    const QColor background = window.palette().color(QPalette::Button);
    // How far a picture stands out from the background, weighted by its opacity.
    auto ink = [&](const QPixmap& picture) {
        // Converted to ARGB32 so every pixel carries an alpha value to weight by.
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // Each pixel adds its opacity times the distance between its grey level and the
                // tool bar's grey level.
                sum += colour.alphaF() * std::abs(qGray(colour.rgb()) - qGray(background.rgb()));
            }
        return sum;
    };
    int checked = 0;
    for (QToolButton* button : control<QWidget>("ToolBar")->findChildren<QToolButton*>()) {
        if (button->icon().isNull()) continue;
        SCOPED_TRACE(button->objectName().toStdString());
        const QPixmap enabled = button->icon().pixmap(button->iconSize(), QIcon::Normal);
        const QPixmap disabled = button->icon().pixmap(button->iconSize(), QIcon::Disabled);
        // deviceIndependentSize takes out the device pixel ratio, so the comparison also holds on
        // high-density screens.
        EXPECT_EQ(enabled.deviceIndependentSize().toSize(), button->iconSize());
        // The disabled picture must stand out less than 60 percent as much as the enabled one.
        EXPECT_LT(ink(disabled), 0.6 * ink(enabled));
        ++checked;
    }
    // Buttons without an icon are skipped; at least 20 must be checked so the loop cannot pass on
    // nothing.
    EXPECT_GE(checked, 20);
}

// A split set is listed in multidisk mode (without the box of result 410), which then locks
// the commands that would change it; a volume that is not there is asked for.
TEST_F(MainWindowTest, SplitSetIsListedInMultidiskMode)
{
    // 200000 seeded random bytes barely compress, so a split size of 64k yields several volumes,
    // and the fixed seed keeps the archive the same on every run.
    QByteArray noise(200000, '\0');
    QRandomGenerator random(17);
    for (char& c : noise)
        c = static_cast<char>(random.generate());
    for (const auto& [name, content] :
         {std::pair{u"big.bin"_s, noise}, std::pair{u"small.txt"_s, QByteArray("small")}}) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QProcess zip;
    zip.setWorkingDirectory(folder());
    zip.start(u"zip"_s, {u"-q"_s, u"-s"_s, u"64k"_s, u"split.zip"_s, u"big.bin"_s, u"small.txt"_s});
    ASSERT_TRUE(zip.waitForFinished() && zip.exitCode() == 0);
    // The z03 volume proves the set was split into at least four parts.
    ASSERT_TRUE(QFile::exists(path(u"split.z03"_s)));

    TExploreForm& window = openArchive(path(u"split.zip"_s));
    window.IdleUpdate();
    // Opening the set must raise no message box at all.
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList());
    EXPECT_TRUE(window.engine().MultidiskMode());
    EXPECT_EQ(captions(), (QStringList{u"big.bin"_s, u"small.txt"_s}));
    EXPECT_FALSE(control<QToolButton>("ExplorerButton4")->isEnabled()); // Add

    // Moving volume 2 aside makes the next open ask for it; the queued Cancel answers that prompt.
    ASSERT_TRUE(QFile::rename(path(u"split.z02"_s), path(u"away.z02"_s)));
    m_dialogs.answerBoxes({BoxAnswer::Cancel});
    window.SetArchive(path(u"split.zip"_s));
    window.RefreshContents();
    ASSERT_FALSE(m_dialogs.boxTexts().isEmpty());
    EXPECT_EQ(m_dialogs.boxTexts().first(), u"Please insert disk #2 of the set."_s);
}
