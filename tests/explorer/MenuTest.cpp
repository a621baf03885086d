// Menus: which items each menu enables when it opens, in the states the window meets; keys that
// reach one command only; the help commands and the about box.

#include "ExplorerFixture.h"
#include "explorer/FolderNode.h"
#include "explorer/FolderTreeModel.h"
#include "explorer/HelpFile.h"
#include "explorer/HelpWindow.h"
#include "explorer/TDetailListView.h"
#include "widgets/TAboutBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <functional>

using namespace Qt::StringLiterals;
using platform::BoxKind;
using testsupport::ArchiveFile;

namespace {

// The names of a menu's enabled items (a sub-menu by its own name), in menu order.
QStringList enabledItems(const QMenu& menu)
{
    QStringList names;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isEnabled()) continue;
        names << (action->menu() != nullptr ? action->menu()->objectName() : action->objectName());
    }
    return names;
}

// Empty parts are skipped, so repeated spaces in a list do no harm.
QStringList names(const char* spaceSeparated)
{
    return QString::fromLatin1(spaceSeparated).split(u' ', Qt::SkipEmptyParts);
}

void putFilesOnClipboard(const QStringList& files)
{
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

class MenuTest : public ExplorerFixture
{
protected:
    // Menus are looked up by object name.
    QMenu& menu(const char* name) const { return *control<QMenu>(name); }

    // The menu's items as it shows them once it has opened (and run its opening handler).
    QStringList openAndRead(const char* name) const
    {
        QMenu& opened = menu(name);
        // Emitting aboutToShow runs the menu's opening handler without putting the menu on screen.
        Q_EMIT opened.aboutToShow();
        return enabledItems(opened);
    }

    // Selects the row and gives it the focus, as a click does.
    void focusRow(int row)
    {
        // Cut and Copy depend on the focused row, which selectRow alone may not set;
        // setCurrentIndex sets both the selection and the focus.
        list().selectionModel()->setCurrentIndex(listModel().index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    }

    void showFolder(const QString& name)
    {
        // The tree's model is taken to be the FolderTreeModel, whose archive node is the root of
        // the search.
        auto* model = static_cast<FolderTreeModel*>(tree().model());
        form().selectNode(TExploreForm::FindChildNode(name, model->archiveNode()));
    }
};

TEST_F(MenuTest, MenusEnableTheirItemsByTheStateTheyOpenIn)
{
    const QString example = makeExampleArchive(); // A.TXT, DOCS/B.TXT, DOCS/SUB/C.TXT, EMPTY/
    const QString emptyArchive = path(u"empty.zip"_s);
    {
        QFile file(emptyArchive); // an end-of-directory record and nothing else
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The 4-byte signature plus 18 zero bytes makes the 22-byte end-of-directory record of a
        // zip with no entries and no comment.
        file.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    }
    // The root of this archive shows only the folders X and the empty Y.
    const QString foldersOnly = makeArchive(u"folders.zip"_s, {{u"X/A.TXT"_s, "a"}, {u"Y/"_s, {}}});
    // SETUP.EXE is what brings the Install items into the file-selected state.
    const QString setup = makeArchive(u"setup.zip"_s, {{u"SETUP.EXE"_s, "MZ"}, {u"R.TXT"_s, "r"}});

    struct State
    {
        const char* label;
        std::function<void()> setUp;
        TDetailListView::ViewStyle view;
        // The items expected in the File menu, the Edit menu, the list's pop-up and the tree's
        // pop-up; menusEnabled says whether the top-level menus stay usable.
        QStringList file, edit, listPopup, treePopup;
        bool menusEnabled = true;
    };
    const QList<State> states{
        {"no archive",
         [&] { newForm(); },
         TDetailListView::vsIcon,
         names("NewZipfile1 OpenArchive1 Exit1"),
         {},
         {},
         names("NewArchive1 OpenArchive2 Exit2")},
        {"empty archive", [&] { openArchive(emptyArchive); }, TDetailListView::vsSmallIcon,
         names("NewZipfile1 OpenArchive1 CloseArchive1 Exit1"),
         names("Add1 Selectall1 Invertselections1"), names("Add2"),
         names("NewArchive1 OpenArchive2 CloseArchive2 Properties2 Exit2")},
        {"only folders shown", [&] { openArchive(foldersOnly); }, TDetailListView::vsList,
         names("NewZipfile1 OpenArchive1 CloseArchive1 CopyArchive1 MoveArchive1 DeleteZipfile1 "
               "RenameArchive1 UpdateDate1 TestZipfile1 FixArchive1 Properties1 Exit1"),
         names("Add1 Extract1 Selectall1 Invertselections1"),
         names("Add2 Extract2 Selectall2 Invertselection1"),
         names("NewArchive1 OpenArchive2 CloseArchive2 Collapse1 Properties2 Exit2")},
        {"multidisk mode",
         [&] {
             // Multidisk mode drops Add, Delete and Paste from the Edit menu and the pop-up, and
             // UpdateDate, Test and Fix from the File menu.
             openArchive(example).engine().setMultidiskMode(true);
             focusRow(2); // A.TXT
         },
         TDetailListView::vsReport,
         names("NewZipfile1 OpenArchive1 CloseArchive1 CopyArchive1 MoveArchive1 DeleteZipfile1 "
               "RenameArchive1 Properties1 Exit1"),
         names("Cut1 Copy1 View3 Extract1 Selectall1 Invertselections1 UnselectAll1"),
         names("View2 Extract2 Selectall2 Invertselection1 Unselectall2"),
         names("NewArchive1 OpenArchive2 CloseArchive2 Collapse1 Properties2 Exit2")},
        {"a folder item selected",
         [&] {
             openArchive(example);
             showFolder(u"DOCS"_s); // SUB, B.TXT; DOCS itself is collapsed
             focusRow(0);
         },
         TDetailListView::vsIcon,
         names("NewZipfile1 OpenArchive1 CloseArchive1 CopyArchive1 MoveArchive1 DeleteZipfile1 "
               "RenameArchive1 UpdateDate1 TestZipfile1 FixArchive1 Properties1 Exit1"),
         names("Add1 Extract1 Selectall1 Invertselections1 UnselectAll1"),
         names("Add2 Extract2 Selectall2 Invertselection1 Unselectall2"),
         names("NewArchive1 OpenArchive2 CloseArchive2 Expand1 Properties2 Exit2")},
        {"a file selected, a setup program, files on the clipboard, a scanner",
         [&] {
             TExploreForm& window = openArchive(setup);
             // A scanner program makes VirusScan available.
             window.setScanner({u"/bin/sh"_s, QString(), false});
             // Files on the clipboard make Paste available in the Edit menu.
             putFilesOnClipboard({example});
             focusRow(1); // SETUP.EXE
         },
         TDetailListView::vsReport,
         names("NewZipfile1 OpenArchive1 CloseArchive1 CopyArchive1 MoveArchive1 DeleteZipfile1 "
               "RenameArchive1 UpdateDate1 TestZipfile1 FixArchive1 Properties1 Exit1"),
         names("Cut1 Copy1 Paste1 Add1 Delete1 View3 Extract1 Selectall1 Invertselections1 "
               "UnselectAll1 Install2 VirusScan1"),
         names("Add2 Delete2 View2 Extract2 Selectall2 Invertselection1 Unselectall2 Install1 "
               "VirusScan2"),
         names("NewArchive1 OpenArchive2 CloseArchive2 Properties2 Exit2")},
        {"busy",
         [&] {
             openArchive(example);
             // While busy, the opening handlers still offer Extract and the selection commands,
             // but the top-level menus are disabled.
             form().SetBusy(false);
         },
         TDetailListView::vsSmallIcon,
         names("NewZipfile1 OpenArchive1 CloseArchive1 CopyArchive1 MoveArchive1 DeleteZipfile1 "
               "RenameArchive1 UpdateDate1 TestZipfile1 FixArchive1 Properties1 Exit1"),
         names("Extract1 Selectall1 Invertselections1"), names("Selectall2 Invertselection1"),
         names("NewArchive1 OpenArchive2 CloseArchive2 Collapse1 Properties2 Exit2"), false},
    };
    // Indexed by the ViewStyle value, so the order has to follow the enum from vsIcon to vsReport.
    const char* const viewItems[] = {"LargeIcons1", "SmallIcons1", "List1", "Detail1"};
    for (const State& state : states) {
        SCOPED_TRACE(state.label);
        // The clipboard is cleared before each state, so only the state that fills it offers
        // Paste.
        QGuiApplication::clipboard()->clear();
        state.setUp();
        list().setViewStyle(state.view);
        form().IdleUpdate();

        EXPECT_EQ(openAndRead("File1"), state.file);
        EXPECT_EQ(openAndRead("Action1"), state.edit);
        EXPECT_EQ(openAndRead("PopupMenu1"), state.listPopup);
        // The list's pop-up sets the tool bar's View and Delete as it sets its own.
        EXPECT_EQ(control<QToolButton>("ExplorerButton8")->isEnabled(),
                  state.listPopup.contains(u"View2"_s));
        EXPECT_EQ(control<QToolButton>("ExplorerButton5")->isEnabled(),
                  state.listPopup.contains(u"Delete2"_s));
        EXPECT_EQ(openAndRead("PopupMenu2"), state.treePopup);

        // The View menu is opened only so its handler sets the check marks; exactly one item must
        // be checked, and it must be the one for the list's style.
        openAndRead("View1");
        QStringList checked;
        for (const char* item : viewItems) {
            if (control<QAction>(item)->isChecked()) checked << QString::fromLatin1(item);
        }
        EXPECT_EQ(checked, QStringList{QString::fromLatin1(viewItems[state.view])});

        // Every top-level menu, and the options sub-menu on its own, follows the busy state.
        for (QAction* top : control<QMenuBar>("MainMenu1")->actions())
            EXPECT_EQ(top->isEnabled(), state.menusEnabled) << top->text().toStdString();
        EXPECT_EQ(control<QMenu>("options1")->menuAction()->isEnabled(), state.menusEnabled);
        // Ending the busy period here lets the next state start unlocked.
        if (form().Busy()) form().SetBusy(true);
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(MenuTest, EachKeyReachesOneCommand)
{
    TExploreForm& window = openArchive(makeExampleArchive());
    QMultiHash<QKeySequence, QString> owners;
    // The walk goes down into sub-menus and records shortcuts only on leaf actions.
    std::function<void(const QWidget&)> collect = [&](const QWidget& holder) {
        for (const QAction* action : holder.actions()) {
            if (action->menu() != nullptr)
                collect(*action->menu());
            else if (!action->shortcut().isEmpty())
                owners.insert(action->shortcut(), action->objectName());
        }
    };
    collect(*control<QMenuBar>("MainMenu1"));
    // A QMultiHash keeps duplicate keys, so the size counts every binding, and each key must have
    // exactly one owner.
    EXPECT_EQ(owners.size(), 20); // ten in the File menu, nine in the Edit menu, F1 in Help
    for (const QKeySequence& key : owners.uniqueKeys())
        EXPECT_EQ(owners.values(key).size(), 1) << key.toString().toStdString();

    // The list's pop-up menu repeats the Edit menu's keys without taking them over; the list's
    // keys work while the list has the focus ...
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list().setFocus();
    // The example's root holds three items, DOCS, EMPTY and A.TXT, so Select All selects 3.
    list().SelectAll();
    ASSERT_EQ(list().selectedCount(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(list().selectedCount(), 0) << "Shift+Del runs Unselect All";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(list().selectedCount(), 3) << "Shift+Ins runs Select All";

    // ... and only there: in the comment box they edit the text.
    list().UnselectAll();
    auto* memo = control<QPlainTextEdit>("Memo1");
    control<QAction>("Comments1")->trigger(); // the box shows
    memo->setFocus();
    ASSERT_TRUE(memo->hasFocus());
    memo->clear();
    QGuiApplication::clipboard()->setText(u"pasted"_s);
    // In the comment box Shift+Ins pastes the clipboard text and leaves the list's selection at 0.
    QTest::keyClick(memo, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(memo->toPlainText(), u"pasted"_s) << "Shift+Ins pastes";
    EXPECT_EQ(list().selectedCount(), 0);
    QTest::keyClick(memo, Qt::Key_Home);
    QTest::keyClick(memo, Qt::Key_Delete);
    // Home and then Del removes the first character, so "pasted" becomes "asted".
    EXPECT_EQ(memo->toPlainText(), u"asted"_s) << "Del deletes a character";
    // An empty list of message boxes shows that no delete command ran.
    EXPECT_TRUE(m_dialogs.boxes().isEmpty()) << "and no command ran";
    QGuiApplication::clipboard()->clear();
}

// The guide opens in the program's own help window (no browser needed), at the topic's anchor.
TEST_F(MenuTest, HelpCommandsOpenTheGuideAtTheirTopicsInTheHelpWindow)
{
    TExploreForm& window = newForm();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // F1 creates the help window when it is needed.
    QTest::keyClick(&window, Qt::Key_F1);
    HelpWindow* help = window.helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The build puts the guide beside the programs' folder, where it is found first.
    const QString guide = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../help"_s);
    EXPECT_EQ(HelpFile::folder(), guide);
    EXPECT_EQ(help->browser()->source(), QUrl::fromLocalFile(guide + u"/index.html"_s));
    EXPECT_EQ(help->browser()->verticalScrollBar()->value(), 0);

    // The window is made small so that jumping to the Configuration anchor actually scrolls.
    help->resize(420, 300);
    control<QAction>("Options2")->trigger();
    // A second help command reuses the window that is already open.
    EXPECT_EQ(window.helpWindow(), help) << "one help window";
    const QPoint topLeft(4, 4);
    // After the jump, the text at the top left of the view is the Configuration heading.
    EXPECT_EQ(help->browser()->cursorForPosition(topLeft).block().text(), u"Configuration"_s);
    control<QAction>("Topics1")->trigger();
    EXPECT_EQ(help->browser()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());
}

TEST_F(MenuTest, AboutBoxShowsTheProductAndItsVersion)
{
    newForm();
    QString product, version, versionLabel;
    // The callback drives whatever modal dialog opens; any dialog other than the about box is
    // rejected.
    m_dialogs.driveDialog([&](QDialog& dialog) {
        auto* about = qobject_cast<TAboutBox*>(&dialog);
        if (about == nullptr) return int(QDialog::Rejected);
        product = about->productName();
        version = about->version();
        versionLabel = about->findChild<QLabel*>(u"Version"_s)->text();
        return int(QDialog::Accepted);
    });
    control<QAction>("About1")->trigger();
    EXPECT_EQ(product, u"Win Tarn ZIP Explorer"_s);
    // The version text starts with a space, and the label is "Version" followed directly by that
    // text.
    EXPECT_EQ(version, u" 1 . 2"_s);
    EXPECT_EQ(versionLabel, u"Version 1 . 2"_s);
    // Checks that the queued dialog answer was used, so the about box really opened.
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
}
