// The Template Manager: the tree of folders and templates, the two modes of its list, and Add,
// Edit and Delete through the editor and the confirmation.

#include "TemplatesFixture.h"
#include "explorer/HelpWindow.h"
#include "templates/TEditTempForm.h"
#include "templates/TTempManForm.h"
#include "widgets/TPathTreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using templates::TTempManForm;

namespace {

// Holds the manager under test in m_manager, created by open() after a test has saved the
// templates it needs, and finds the manager's widgets by object name.
class ManagerTest : public TemplatesFixture
{
protected:
    // Each call builds a new manager and drops any earlier one; the unique_ptr keeps it alive for
    // the rest of the test.
    void open() { m_manager = std::make_unique<TTempManForm>(form(), store()); }
    template <typename T> T* in(const char* name)
    {
        T* widget = m_manager->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    TPathTreeView& tree() { return *in<TPathTreeView>("PathTreeView1"); }
    QListWidget& lines() { return *in<QListWidget>("ListBox1"); }
    QString label() { return in<QLabel>("PathLabel")->text(); }
    QStringList texts()
    {
        QStringList out;
        for (int row = 0; row < lines().count(); ++row)
            out << lines().item(row)->text();
        return out;
    }
    QStringList folderCaptions()
    {
        QStringList out;
        for (int i = 0; i < tree().root()->childCount(); ++i)
            out << tree().root()->child(i)->text(0);
        return out;
    }
    void select(QTreeWidgetItem* node) { tree().setCurrentItem(node); }
    // Adds the row to the selection without clearing other rows.
    void pickLine(int row) { lines().item(row)->setSelected(true); }
    bool editable() { return in<QPushButton>("EditBtn")->isEnabled(); }
    bool deletable() { return in<QPushButton>("DeleteBtn")->isEnabled(); }

    std::unique_ptr<TTempManForm> m_manager;
};

} // namespace

TEST_F(ManagerTest, WithoutTemplatesOnlyTheRootIsShown)
{
    open();
    EXPECT_EQ(m_manager->windowTitle(), u"Template Manager"_s);
    // Even with nothing stored there is one top-level item: the Templates root.
    EXPECT_EQ(tree().topLevelItemCount(), 1);
    EXPECT_EQ(tree().root()->text(0), u"Templates"_s);
    EXPECT_EQ(tree().root()->childCount(), 0);
    EXPECT_EQ(lines().count(), 0);
    EXPECT_FALSE(editable());
    EXPECT_FALSE(deletable());
}

TEST_F(ManagerTest, FoldersListTheirTemplatesAndLeavesTheirSettings)
{
    saveTemplate(u"Weekly"_s, u"backups"_s, {u"/a"_s},
                 {u"/srv/w.zip"_s, false, 1, 0, true, false, true});
    saveTemplate(u"daily run"_s, u"backups"_s, {u"/a"_s}, {QString(), true, 0, 1});
    saveTemplate(u"notes.v2"_s, u"backups"_s, {u"/a"_s});
    open();
    // Tree captions are title-cased ('backups' shows as 'Backups'), while the list shows stored
    // names as they were saved.
    EXPECT_EQ(folderCaptions(), QStringList{u"Backups"_s});
    QTreeWidgetItem* backups = tree().root()->child(0);
    ASSERT_EQ(backups->childCount(), 2); // the dotted name is no leaf
    // Leaves are title-cased too and ordered by caption, so Daily Run comes before Weekly.
    EXPECT_EQ(backups->child(0)->text(0), u"Daily Run"_s);
    EXPECT_EQ(backups->child(1)->text(0), u"Weekly"_s);

    select(backups);
    EXPECT_EQ(label(), u"Templates in Backups"_s);
    // A folder's list holds every template in it, including the dotted name, in case-insensitive
    // order.
    EXPECT_EQ(texts(), (QStringList{u"daily run"_s, u"notes.v2"_s, u"Weekly"_s}));
    // Edit stays off until a line is picked; picking row 1 enables both buttons.
    EXPECT_FALSE(editable());
    pickLine(1);
    EXPECT_TRUE(editable());
    EXPECT_TRUE(deletable());
    EXPECT_EQ(m_manager->SelectedTemplate(), u"notes.v2"_s);

    select(backups->child(1));
    EXPECT_EQ(label(), u"Settings for template Weekly"_s);
    // A leaf's list shows its settings as 'Name - value' lines, with booleans written as True or
    // False.
    EXPECT_EQ(texts(), (QStringList{u"Archive Name - /srv/w.zip"_s, u"Prompt - False"_s,
                                    u"Method - 1"_s, u"Compression - 0"_s, u"Use Paths - True"_s,
                                    u"Move - False"_s, u"Recurse - True"_s}));
    EXPECT_FALSE(editable());
    select(backups->child(0));
    // There are six lines: with no archive name stored, the Archive Name line is left out and
    // Prompt comes first.
    EXPECT_EQ(texts().size(), 6);
    EXPECT_EQ(texts().first(), u"Prompt - True"_s);
    pickLine(3);
    // In the settings mode any picked line selects the leaf's template, returned as its
    // title-cased caption rather than the stored 'daily run'.
    EXPECT_EQ(m_manager->SelectedTemplate(), u"Daily Run"_s);

    select(tree().root());
    // Selecting the root clears both the label and the list.
    EXPECT_EQ(label(), QString());
    EXPECT_EQ(lines().count(), 0);
}

TEST_F(ManagerTest, DeleteAsksFirstAndTakesAnEmptiedFolderAway)
{
    saveTemplate(u"weekly"_s, u"backups"_s, {u"/a"_s});
    saveTemplate(u"mail"_s, u"work"_s, {u"/b"_s});
    open();
    select(tree().root()->child(0));
    pickLine(0);

    // The first confirmation is answered No; the box is checked, and both templates and folders
    // remain.
    m_dialogs.answerBoxes({BoxAnswer::No});
    in<QPushButton>("DeleteBtn")->click();
    ASSERT_EQ(m_dialogs.boxes().size(), 1);
    EXPECT_EQ(m_dialogs.boxes()[0].kind, platform::BoxKind::Confirmation);
    EXPECT_EQ(m_dialogs.boxes()[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(m_dialogs.boxTexts()[0], u"Are you sure you wish to delete the template "
                                       "\"weekly\" from available templates."_s);
    EXPECT_EQ(store().Paths().size(), 2);
    EXPECT_EQ(folderCaptions(), (QStringList{u"Backups"_s, u"Work"_s}));

    m_dialogs.answerBoxes({BoxAnswer::Yes});
    in<QPushButton>("DeleteBtn")->click();
    // Paths() lists folder and name joined by '\\'; with weekly gone, its folder leaves the tree
    // and the selection returns to the root.
    EXPECT_EQ(store().Paths(), QStringList{u"work\\mail"_s});
    EXPECT_EQ(folderCaptions(), QStringList{u"Work"_s});
    EXPECT_EQ(tree().currentItem(), tree().root());
}

TEST_F(ManagerTest, AddAndEditGoThroughTheEditor)
{
    saveTemplate(u"weekly"_s, u"backups"_s, {u"/a"_s}, {u"w.zip"_s});
    open();
    // Handles the editor opened by Add: it saves a new template in a folder that does not yet
    // exist, and that folder then appears in the tree.
    m_dialogs.driveDialog([](QDialog& editor) {
        EXPECT_EQ(editor.windowTitle(), u"Template"_s);
        EXPECT_TRUE(editor.findChild<QLineEdit*>(u"TemplateNameEdit"_s)->isEnabled());
        editor.findChild<QLineEdit*>(u"TemplateNameEdit"_s)->setText(u"photos"_s);
        editor.findChild<QLineEdit*>(u"ZipNameEdit"_s)->setText(u"photos.zip"_s);
        // setEditText names a folder that is not in the box; it shows in the tree title-cased as
        // Pictures.
        editor.findChild<QComboBox*>(u"ComboBox1"_s)->setEditText(u"pictures"_s);
        static_cast<templates::TEditTempForm&>(editor).AppendFiles({u"/p/*.jpg"_s});
        return int(QDialog::Accepted);
    });
    in<QPushButton>("AddBtn")->click();
    EXPECT_EQ(folderCaptions(), (QStringList{u"Backups"_s, u"Pictures"_s}));

    // Edit from the settings of a leaf: the editor opens on that template, name fixed.
    select(tree().root()->child(0)->child(0));
    // Picks the first settings line of weekly's leaf, which enables Edit.
    pickLine(0);
    m_dialogs.driveDialog([](QDialog& editor) {
        auto* name = editor.findChild<QLineEdit*>(u"TemplateNameEdit"_s);
        EXPECT_EQ(name->text(), u"weekly"_s);
        EXPECT_FALSE(name->isEnabled());
        editor.findChild<QCheckBox*>(u"MoveBox"_s)->setChecked(true);
        return int(QDialog::Accepted);
    });
    in<QPushButton>("EditBtn")->click();
    // Both accepted edits were written: weekly's Move flag and the new template's archive name.
    EXPECT_TRUE(store().Read(u"weekly"_s).Move);
    EXPECT_EQ(store().Read(u"photos"_s).ArchiveName, u"photos.zip"_s);
    // Cancelled: nothing is written.
    select(tree().root()->child(0));
    pickLine(0);
    m_dialogs.driveDialog([](QDialog& editor) {
        editor.findChild<QCheckBox*>(u"MoveBox"_s)->setChecked(false);
        return int(QDialog::Rejected);
    });
    // Double-clicking a line opens the editor just as Edit does, and the rejected edit leaves Move
    // set.
    Q_EMIT lines().itemDoubleClicked(lines().item(0));
    EXPECT_TRUE(store().Read(u"weekly"_s).Move);
    // Every queued handler was consumed, so each expected dialog actually opened.
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
}

// Templates > Manage Templates shows the manager over the window; its Help and the editor's open
// their topics of the guide.
TEST_F(ManagerTest, OpensFromTheMenuAndHelpShowsItsTopics)
{
    // The heading at the top of the guide's window.
    const auto helpTopic = [this] {
        // Reads the block at the browser's top-left, which holds the topic heading; the result is
        // empty while no help window exists.
        return form().helpWindow()
                   ? form().helpWindow()->browser()->cursorForPosition(QPoint(4, 4)).block().text()
                   : QString();
    };
    // The manager opens as a dialog from the menu action, and its NewButton1 opens the help topic
    // checked below.
    m_dialogs.driveDialog([](QDialog& manager) {
        EXPECT_EQ(manager.metaObject()->className(), QByteArray("templates::TTempManForm"));
        manager.findChild<QPushButton*>(u"NewButton1"_s)->click();
        return int(QDialog::Accepted);
    });
    control<QAction>("ManageTemplates1")->trigger();
    EXPECT_EQ(helpTopic(), u"Templates"_s);

    templates::TEditTempForm editor(form(), store());
    // The editor's NewButton5 opens a different topic in the same help window.
    editor.findChild<QPushButton*>(u"NewButton5"_s)->click();
    EXPECT_EQ(helpTopic(), u"Editing a template"_s);
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
}
