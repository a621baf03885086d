// The file list: what it shows for a folder, sorting by every key both ways, header clicks,
// selection commands, opening folders from the list and finding a setup program.

#include "ExplorerFixture.h"
#include "explorer/DetailCellDelegate.h"
#include "explorer/FolderNode.h"
#include "explorer/TDetailListView.h"
#include "platform/TextOrder.h"

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

using namespace Qt::StringLiterals;
using testsupport::ArchiveFile;

namespace {

// Sub-folders B and A (made in that order) and four files whose keys all order differently:
//            size  packed  ratio  type      date (US short format, compared as text)
//   alpha     9     9       0%    WT2 File  5/1/03
//   charlie  10    10       0%    WT3 File  2/1/01
//   bravo  4000   ~30     ~99%    WT1 File  11/1/02
//   delta  1000  ~550     ~45%    WT2 File  12/31/99
// (as text the dates order bravo, delta, charlie, alpha; by time delta, charlie, bravo, alpha)
QList<ArchiveFile> sortFixture()
{
    // The fixed seed makes the 1000 random hex digits the same on every run, so delta's packed
    // size (about 550) and ratio (about 45%) stay between those of the other files in every sort.
    QByteArray hex;
    QRandomGenerator random(7);
    for (int i = 0; i < 1000; ++i)
        hex += "0123456789abcdef"[random.bounded(16)];
    // The timestamps are year, month, day, hour and minute, so 200305011200 shows as 5/1/03 in the
    // US short date format the fixture sets.
    return {{u"B/one.txt"_s, "1"},
            {u"A/two.txt"_s, "2"},
            {u"alpha.wt2"_s, "123456789", u"200305011200"_s, true},
            {u"charlie.wt3"_s, "0123456789", u"200102011200"_s, true},
            {u"bravo.wt1"_s, QByteArray(4000, 'b'), u"200211011200"_s},
            {u"delta.wt2"_s, hex, u"199912311200"_s}};
}

} // namespace

class FileListTest : public ExplorerFixture
{
};

TEST_F(FileListTest, FileItemsCarryVisibleAndHiddenDetails)
{
    openArchive(makeArchive(u"details.zip"_s, sortFixture()));
    // Folders come first and are sorted by name (A before B, although B was made first); files
    // keep archive order because no sort key is set yet.
    ASSERT_EQ(captions(), (QStringList{u"A"_s, u"B"_s, u"alpha.wt2"_s, u"charlie.wt3"_s,
                                       u"bravo.wt1"_s, u"delta.wt2"_s}));
    // Row 4 is bravo: size with a thousands separator, type, packed and ratio (read back from the
    // item itself because they depend on the compressor), date, name and raw size; detail 7 is
    // also read from the item.
    EXPECT_EQ(listModel().item(4).details(),
              (QStringList{u"4,000"_s, u"WT1 File"_s, listModel().item(4).detail(2),
                           listModel().item(4).detail(3), u"11/1/02"_s, u"bravo.wt1"_s, u"4000"_s,
                           listModel().item(4).detail(7)}));
    // alpha's 9 bytes are stored as 9 bytes, so its ratio is 0%.
    EXPECT_EQ(listModel().item(2).detail(FileListItem::dtRatio), u"0%"_s);
    // Row 0 is folder A, and folder items carry no details.
    EXPECT_TRUE(listModel().item(0).details().isEmpty());
    // What the features read through the services: folders carry no details.
    const QList<ExplorerListItem> items = form().ListItems();
    ASSERT_EQ(items.size(), 6);
    EXPECT_FALSE(items[1].isFile());
    EXPECT_EQ(items[3].fullName(), u"charlie.wt3"_s);
}

TEST_F(FileListTest, SortsByEveryKeyBothWaysWithFoldersFirst)
{
    const QString archive = makeArchive(u"sort.zip"_s, sortFixture());
    struct Case
    {
        int key;
        bool descending;
        QStringList files;
    };
    // Keys 1 to 6 are name, size, type, packed, ratio and modified; key 0 keeps archive order in
    // both directions. Ties keep archive order both ways: for type, alpha and delta (both WT2)
    // give bravo, alpha, delta, charlie going up and charlie, alpha, delta, bravo going down. For
    // ratio, alpha and charlie (both 0%) stay in that order. Modified going up is delta, charlie,
    // bravo, alpha, which is time order and not text order.
    const QList<Case> cases{
        {0, false, {u"alpha"_s, u"charlie"_s, u"bravo"_s, u"delta"_s}},
        {0, true, {u"alpha"_s, u"charlie"_s, u"bravo"_s, u"delta"_s}},
        {1, false, {u"alpha"_s, u"bravo"_s, u"charlie"_s, u"delta"_s}},
        {1, true, {u"delta"_s, u"charlie"_s, u"bravo"_s, u"alpha"_s}},
        {2, false, {u"alpha"_s, u"charlie"_s, u"delta"_s, u"bravo"_s}},
        {2, true, {u"bravo"_s, u"delta"_s, u"charlie"_s, u"alpha"_s}},
        {3, false, {u"bravo"_s, u"alpha"_s, u"delta"_s, u"charlie"_s}},
        {3, true, {u"charlie"_s, u"alpha"_s, u"delta"_s, u"bravo"_s}},
        {4, false, {u"alpha"_s, u"charlie"_s, u"bravo"_s, u"delta"_s}},
        {4, true, {u"delta"_s, u"bravo"_s, u"charlie"_s, u"alpha"_s}},
        {5, false, {u"alpha"_s, u"charlie"_s, u"delta"_s, u"bravo"_s}},
        {5, true, {u"bravo"_s, u"delta"_s, u"alpha"_s, u"charlie"_s}},
        {6, false, {u"delta"_s, u"charlie"_s, u"bravo"_s, u"alpha"_s}},
        {6, true, {u"alpha"_s, u"bravo"_s, u"charlie"_s, u"delta"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.descending ? " down" : " up"));
        // Each case gets a fresh window. Save Settings on Exit is off, so the previous case's key
        // and direction do not carry over.
        TExploreForm& window = openArchive(archive);
        // The direction is set before the key, so the next check shows that SetSortKey keeps the
        // direction it finds.
        if (c.descending) window.Desending1Click();
        window.SetSortKey(c.key);
        EXPECT_EQ(window.SortDescending(), c.descending);
        // The first two captions are the folders; cutting each file name at its first dot leaves
        // the bare name the cases list.
        QStringList files = captions().mid(2);
        for (QString& name : files)
            name = name.section(u'.', 0, 0);
        EXPECT_EQ(captions().mid(0, 2), (QStringList{u"A"_s, u"B"_s}));
        EXPECT_EQ(files, c.files);
        // No sort shows a message box.
        EXPECT_TRUE(m_dialogs.boxes().isEmpty());
    }
}

// Modified sorts by the entry's time, whatever the date's text: in the C locale "31 Dec 2022"
// would come before "28 Jul 2022", and "1 Jan 1994" before "5 May 1981".
TEST_F(FileListTest, ModifiedSortsByTimeAcrossYearsAndMonths)
{
    const QString archive =
        makeArchive(u"dates.zip"_s, {{u"dec2022"_s, "1", u"202212311200"_s},
                                     {u"jul2022"_s, "2", u"202207281200"_s},
                                     {u"jan1994"_s, "3", u"199401011200"_s},
                                     {u"may1981"_s, "4", u"198105051200"_s},
                                     {u"jan2023"_s, "5", u"202301011200"_s},
                                     {u"dec2022late"_s, "6", u"202212312300"_s}});
    const QStringList byTime{u"may1981"_s, u"jan1994"_s,     u"jul2022"_s,
                             u"dec2022"_s, u"dec2022late"_s, u"jan2023"_s};
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // The default locale is set before the window opens, so the dates are formatted in that
        // locale.
        QLocale::setDefault(locale);
        TExploreForm& window = openArchive(archive);
        window.SetSortKey(6);
        EXPECT_EQ(captions(), byTime);
        window.Desending1Click();
        QStringList newestFirst = byTime;
        // Going down is the exact reverse, including the two 31 December entries, which differ
        // only by hour.
        std::reverse(newestFirst.begin(), newestFirst.end());
        EXPECT_EQ(captions(), newestFirst);
    }
}

// Names and types in the user's language order, lower case before upper case of one letter;
// the C locale, which names no language, orders as English does instead of by code value.
TEST_F(FileListTest, TextOrderFollowsTheLocaleCaseSensitively)
{
    // The expected order puts lower case before upper case of the same word and places Ärger among
    // the A words, not after z as code values would.
    const QStringList ordered{u"a"_s,      u"apple"_s, u"Apple"_s, u"\u00c4rger"_s,
                              u"banana"_s, u"emoji"_s, u"zebra"_s, u"Zebra"_s};
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        QStringList names{u"emoji"_s,  u"Zebra"_s, u"\u00c4rger"_s, u"Apple"_s,
                          u"banana"_s, u"zebra"_s, u"apple"_s,      u"a"_s};
        // Because the sort is stable, entries that compare equal would keep their scrambled input
        // order, so only a full ordering by TextOrder::compare can match the expected list.
        std::stable_sort(names.begin(), names.end(), [](const QString& x, const QString& y) {
            return TextOrder::compare(x, y) < 0;
        });
        EXPECT_EQ(names, ordered) << locale.name().toStdString();
    }
    // The list sorts its names by that order.
    QLocale::setDefault(QLocale::c());
    TExploreForm& window = openArchive(makeArchive(u"names.zip"_s, {{u"emoji.txt"_s, "1"},
                                                                    {u"Zebra.txt"_s, "2"},
                                                                    {u"apple.txt"_s, "3"},
                                                                    {u"Apple.txt"_s, "4"},
                                                                    {u"banana.txt"_s, "5"}}));
    window.SetSortKey(1);
    EXPECT_EQ(captions(), (QStringList{u"apple.txt"_s, u"Apple.txt"_s, u"banana.txt"_s,
                                       u"emoji.txt"_s, u"Zebra.txt"_s}));
}

// A name without an extension is of type "File", sorted as that word.
TEST_F(FileListTest, FileWithoutExtensionIsOfTypeFile)
{
    TExploreForm& window = openArchive(
        makeArchive(u"types.zip"_s, {{u"x.wt1"_s, "1"}, {u"README"_s, "2"}, {u"a.aaa"_s, "3"}}));
    // Row 1 is README, the only name without an extension.
    EXPECT_EQ(listModel().item(1).detail(FileListItem::dtType), u"File"_s);
    // Sorting by type compares "AAA File" < "File" < "WT1 File".
    window.SetSortKey(3);
    EXPECT_EQ(captions(), (QStringList{u"a.aaa"_s, u"README"_s, u"x.wt1"_s}));
}

TEST_F(FileListTest, DirectionCommandsFlipTheirMarksAndTheOrder)
{
    TExploreForm& window = openArchive(makeArchive(u"dir.zip"_s, sortFixture()));
    window.SetSortKey(2);
    auto* descending = window.findChild<QAction*>(u"Desending1"_s);
    auto* ascending = window.findChild<QAction*>(u"Asending1"_s);
    ascending->trigger(); // already checked: switches to descending
    EXPECT_TRUE(window.SortDescending());
    EXPECT_TRUE(descending->isChecked());
    EXPECT_FALSE(ascending->isChecked());
    // Going down by size, the first file is bravo (4000 bytes).
    EXPECT_EQ(captions().value(2), u"bravo.wt1"_s);
    descending->trigger();
    EXPECT_FALSE(window.SortDescending());
    EXPECT_TRUE(ascending->isChecked());
    // Going up by size, the first file is alpha (9 bytes).
    EXPECT_EQ(captions().value(2), u"alpha.wt2"_s);
    // Changing the direction leaves the key's menu mark alone.
    EXPECT_TRUE(window.findChild<QAction*>(u"bySize1"_s)->isChecked());
    EXPECT_FALSE(window.findChild<QAction*>(u"byNone1"_s)->isChecked());
}

TEST_F(FileListTest, HeaderClicksSortByTheColumnWhereverItWasDragged)
{
    TExploreForm& window = openArchive(makeArchive(u"hdr.zip"_s, sortFixture()));
    list().setViewStyle(TDetailListView::vsReport);
    window.resize(900, 500);
    window.show();
    QHeaderView* header = list().reportView()->header();
    // Moving the section changes only its visual position. The click point is found from the
    // logical Size column, so the test checks that a click maps back to the column and not to the
    // position.
    header->moveSection(FileListModel::colSize, 4); // Size dragged behind Ratio
    auto clickSize = [&] {
        const int x = header->sectionViewportPosition(FileListModel::colSize) + 10;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    // The first click on a new column sorts up: alpha (9), then charlie (10).
    clickSize();
    EXPECT_EQ(window.SortKey(), 2);
    EXPECT_FALSE(window.SortDescending());
    EXPECT_EQ(captions().mid(2, 2), (QStringList{u"alpha.wt2"_s, u"charlie.wt3"_s}));
    // A second click on the same column flips the direction: bravo (4000), then delta (1000).
    clickSize();
    EXPECT_EQ(window.SortKey(), 2);
    EXPECT_TRUE(window.SortDescending());
    EXPECT_EQ(captions().mid(2, 2), (QStringList{u"bravo.wt1"_s, u"delta.wt2"_s}));
    // Another column keeps the direction.
    window.ListView1ColumnClick(FileListModel::colName);
    EXPECT_EQ(window.SortKey(), 1);
    EXPECT_EQ(captions().value(2), u"delta.wt2"_s);
}

TEST_F(FileListTest, SelectionCommandsCoverFoldersAndSurviveViewChanges)
{
    TExploreForm& window = openArchive(makeArchive(u"sel.zip"_s, sortFixture()));
    // All six rows, the two folders included, are selected.
    window.Selectall1Click();
    EXPECT_EQ(list().selectedRows(), (QList<int>{0, 1, 2, 3, 4, 5}));
    // Rows 0 (folder A) and 3 (charlie) are deselected, so inverting leaves just those two
    // selected.
    list().selectRow(0, false);
    list().selectRow(3, false);
    window.Invertselections1Click();
    EXPECT_EQ(list().selectedRows(), (QList<int>{0, 3}));
    for (int style : {TDetailListView::vsIcon, TDetailListView::vsSmallIcon,
                      TDetailListView::vsList, TDetailListView::vsReport}) {
        window.setViewStyle(style);
        EXPECT_EQ(list().selectedRows(), (QList<int>{0, 3}));
        // The button marks follow only at idle updates, so one is run before checking them.
        window.IdleUpdate();
        // The button array is indexed by the style value, so its order must follow vsIcon,
        // vsSmallIcon, vsList and vsReport.
        const char* const buttons[] = {"LargeBtn", "SmallBtn", "ListBtn", "DetailsBtn"};
        EXPECT_TRUE(control<QToolButton>(buttons[style])->isChecked());
    }
    window.UnselectAll1Click();
    EXPECT_TRUE(list().selectedRows().isEmpty());
}

TEST_F(FileListTest, DoubleClickOnAFolderItemOpensThatFolder)
{
    TExploreForm& window = openArchive(makeExampleArchive());
    window.resize(800, 500);
    window.show();
    window.setViewStyle(TDetailListView::vsIcon);
    QListView* view = list().iconView();
    // The item rectangle is read after the window is shown and switched to icons, so the view has
    // laid its items out.
    const QRect docs = view->visualRect(listModel().index(0, 0));
    ASSERT_EQ(listModel().item(0).caption, u"DOCS"_s);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, docs.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, docs.center());
    EXPECT_EQ(window.selectedNode()->Text, u"DOCS"_s);
    // Inside DOCS, the folder SUB comes before the file B.TXT.
    EXPECT_EQ(captions(), (QStringList{u"SUB"_s, u"B.TXT"_s}));
    // File items open in their viewer: the viewers' tests show that.
}

TEST_F(FileListTest, SetupProgramInTheShownFolderEnablesInstall)
{
    TExploreForm& window = openArchive(
        makeArchive(u"setup.zip"_s, {{u"README.TXT"_s, "r"}, {u"DISK1/Setup.Exe"_s, "MZ"}}));
    auto* install = window.findChild<QToolButton*>(u"ExplorerButton7"_s);
    // Whether a setup program is found is worked out at idle updates, hence the call before each
    // check.
    window.IdleUpdate();
    EXPECT_FALSE(window.InstallFound());
    EXPECT_FALSE(install->isEnabled());
    // Absolute index 1 is DISK1, the folder holding Setup.Exe; index 0 is the archive node, whose
    // own list has only README.TXT and the folder.
    selectNode(1);
    window.IdleUpdate();
    EXPECT_TRUE(window.InstallFound());
    EXPECT_TRUE(install->isEnabled());
    // SetBusy(false) disables the button at once, without an idle update.
    window.SetBusy(false);
    EXPECT_FALSE(install->isEnabled());
    window.SetBusy(true);
    // Selecting the archive node again clears the found setup program without waiting for an idle
    // update.
    selectNode(0);
    EXPECT_FALSE(window.InstallFound());
}

// In details the columns show their texts whole: Name takes the free width, the others fit
// their contents, at the default font and at 14 points. A name cut by a narrow view shows
// whole in its tool tip.
TEST_F(FileListTest, DetailsColumnsFitTheirTextsAndCutNamesShowInTips)
{
    TExploreForm& window = openArchive(makeArchive(
        u"columns.zip"_s, {{u"a-rather-long-name-of-a-report.txt"_s, QByteArray(123456, 'x')},
                           {u"B.TXT"_s, "b", u"202212311200"_s}}));
    window.setViewStyle(TDetailListView::vsReport);
    window.resize(900, 500);
    window.show();
    QTreeView* view = list().reportView();
    // Collects the text of every cell the delegate reports as cut, so an empty list means every
    // text shows whole.
    auto cutCells = [&] {
        QStringList cut;
        for (int row = 0; row < listModel().count(); ++row)
            for (int column = 0; column < FileListModel::ColumnCount; ++column)
                if (DetailCellDelegate::isCut(view, listModel().index(row, column)))
                    cut << listModel().index(row, column).data().toString();
        return cut;
    };
    EXPECT_EQ(cutCells(), QStringList());
    QHeaderView* header = view->header();
    int used = 0;
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        used += header->sectionSize(column);
    // The column widths add up to exactly the viewport width, so no horizontal scroll is needed
    // and no gap is left.
    EXPECT_EQ(used, view->viewport()->width()) << "Name takes the free width";

    // At 14 points the window is widened, so a cut cell here would mean a column did not grow with
    // its font.
    list().setFont(QFont(u"DejaVu Sans"_s, 14));
    window.resize(1400, 500);
    EXPECT_EQ(cutCells(), QStringList()) << "at 14 points";

    // A narrow view cuts the long name; its tip shows it whole.
    window.resize(600, 400);
    // Narrowing Name to 120 pixels forces the long name to be cut.
    header->resizeSection(FileListModel::colName, 120);
    const QModelIndex longName = listModel().index(0, FileListModel::colName);
    ASSERT_TRUE(DetailCellDelegate::isCut(view, longName));
    const QPoint at = view->visualRect(longName).center();
    // The tool tip event is sent straight to the viewport at the cell's centre, so no mouse hover
    // or timer is needed.
    QHelpEvent tip(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), u"a-rather-long-name-of-a-report.txt"_s);
}

// The keyboard paths: Tab from the tree to the list (marking the pane with the focus), Enter
// opens the folder item with the focus, Backspace and Alt+Up go back up with the folder left
// as the current item.
TEST_F(FileListTest, KeysOpenFoldersGoUpAndMarkThePaneWithTheFocus)
{
    TExploreForm& window = openArchive(makeExampleArchive());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Each pane header carries a paneFocused property that marks whether its pane has the focus.
    auto* treeHeader = control<QWidget>("LeftHdr");
    auto* listHeader = control<QWidget>("RightHdr");
    tree().setFocus();
    EXPECT_TRUE(treeHeader->property("paneFocused").toBool());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(list().isAncestorOf(QApplication::focusWidget())) << "Tab skips the tool bar";
    EXPECT_TRUE(listHeader->property("paneFocused").toBool());
    EXPECT_FALSE(treeHeader->property("paneFocused").toBool());

    // The current item is set without selecting anything, so the keys act on DOCS through the
    // focus alone.
    list().selectionModel()->setCurrentIndex(listModel().index(0, 0),
                                             QItemSelectionModel::NoUpdate);
    ASSERT_EQ(captions().value(0), u"DOCS"_s);
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString folder;
    };
    // Return and keypad Enter open the current folder item; Backspace and Alt+Up go back up to the
    // archive node, whose text is the archive's file name in upper case.
    const QList<Step> steps{{Qt::Key_Return, {}, u"DOCS"_s},
                            {Qt::Key_Backspace, {}, u"EXAMPLE.ZIP"_s},
                            {Qt::Key_Enter, Qt::KeypadModifier, u"DOCS"_s},
                            {Qt::Key_Up, Qt::AltModifier, u"EXAMPLE.ZIP"_s}};
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        EXPECT_EQ(window.selectedNode()->Text, step.folder);
        // After going up, DOCS (row 0) is both the current item and the only selected row, so
        // Enter would reopen it.
        if (step.folder == u"EXAMPLE.ZIP") {
            EXPECT_EQ(list().focusedRow(), 0) << "the folder left is the current item";
            EXPECT_EQ(list().selectedRows(), QList<int>{0});
        }
    }
}
