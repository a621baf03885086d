// The folder picker: what the typed folder enables, Create Folder, the Insert and Delete keys,
// and tSelectDir handing back the chosen folder.

#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"
#include "widgets/TPickDir.h"
#include "widgets/tSelectDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;

namespace {

// Exercises TPickDir through a fixture that owns a scratch folder, a recording dialog handler
// installed for the fixture's lifetime, and the picker itself, whose parts are found by object
// name. The tests type paths and check which buttons turn on, press Insert and Delete with queued
// Yes/No answers, run tSelectDir through a queued dialog callback, and wait for the tree to reach
// a deep folder.
class PickDirTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QLineEdit* picked() { return m_picker.findChild<QLineEdit*>(u"picked"_s); }
    bool enabled(const char* name)
    {
        return m_picker.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled();
    }
    QTemporaryDir m_dir;
    testsupport::RecordingDialogHandler m_dialogs;
    testsupport::ScopedDialogHandler m_installed{m_dialogs};
    // Declared last, so the picker is built after the handler is installed and destroyed before it
    // is removed.
    TPickDir m_picker;
};

} // namespace

TEST_F(PickDirTest, TheTypedFolderDecidesOkAndCreateFolder)
{
    struct Case
    {
        QString text;
        bool ok, create;
    };
    const Case cases[] = {
        {m_dir.path(), true, false}, {path(u"new/deeper"_s), false, true},
        {u"a/b"_s, false, false},  // three characters are too few to make
        {u"abcd"_s, false, false}, // no folder separator
        {QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        picked()->setText(c.text);
        EXPECT_EQ(enabled("BitBtn1"), c.ok);
        EXPECT_EQ(enabled("CreateBtn"), c.create);
    }
    picked()->setText(path(u"new/deeper"_s));
    // Create Folder makes "deeper" together with its missing parent "new", then switches Ok on and
    // itself off without showing any box.
    m_picker.findChild<QPushButton*>(u"CreateBtn"_s)->click();
    EXPECT_TRUE(QFileInfo(path(u"new/deeper"_s)).isDir());
    EXPECT_TRUE(enabled("BitBtn1"));
    EXPECT_FALSE(enabled("CreateBtn"));
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
}

TEST_F(PickDirTest, InsertAddsANewFolderAndDeleteRemovesTheSelectedOne)
{
    QDir().mkpath(path(u"doomed"_s));
    m_picker.selectFolder(m_dir.path());
    EXPECT_EQ(picked()->text(), m_dir.path());
    // Insert makes "New Folder" inside the selected folder.
    QTest::keyClick(&m_picker, Qt::Key_Insert);
    EXPECT_TRUE(QFileInfo(path(u"New Folder"_s)).isDir());

    m_picker.selectFolder(path(u"doomed"_s));
    // The answers are used in order: the first Delete gets No and the folder stays, the second
    // gets Yes and it is removed.
    m_dialogs.answerBoxes({BoxAnswer::No, BoxAnswer::Yes});
    QTest::keyClick(&m_picker, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo(path(u"doomed"_s)).isDir());
    QTest::keyClick(&m_picker, Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(path(u"doomed"_s)));
    EXPECT_EQ(
        m_dialogs.boxTexts().first(),
        u"Are you sure you want to delete this?\nIt will be permanently removed from your system."_s);
}

TEST_F(PickDirTest, ExecuteStartsAtTheDirectoryAndReturnsThePickedFolder)
{
    QDir().mkpath(path(u"start"_s));
    QDir().mkpath(path(u"chosen"_s));
    // Each pass uses a fresh tSelectDir: the first rejects and the second accepts.
    for (const bool accept : {false, true}) {
        tSelectDir SelDir1;
        SelDir1.Directory = path(u"start"_s);
        SelDir1.Caption = u"Select destination to copy archive to."_s;
        m_dialogs.driveDialog([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Browes for folder"_s);
            EXPECT_EQ(dialog.findChild<QLabel*>(u"prompt"_s)->text(), SelDir1.Caption);
            auto* text = dialog.findChild<QLineEdit*>(u"picked"_s);
            EXPECT_EQ(text->text(), path(u"start"_s));
            text->setText(path(u"chosen"_s));
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        EXPECT_EQ(SelDir1.Execute(), accept);
        // When rejected, the result is empty even though the typed text had changed.
        EXPECT_EQ(SelDir1.SelectedDir(), accept ? path(u"chosen"_s) : QString());
    }
}

// The folder to show first is selected in the tree with its parents opened, also once the
// model's thread has read the folders on the way.
TEST_F(PickDirTest, TheFolderShownFirstIsSelectedAndOpenedTo)
{
    QDir().mkpath(path(u"a/b/c"_s));
    m_picker.selectFolder(path(u"a/b/c"_s));
    m_picker.show();
    auto* tree = m_picker.findChild<QTreeView*>(u"SystemTreeView1"_s);
    // The fixed wait gives the model's thread time to read a, b and c so the tree can select the
    // deepest one.
    QTest::qWait(500);
    const QModelIndex current = tree->currentIndex();
    EXPECT_EQ(current.data().toString(), u"c"_s);
    EXPECT_TRUE(tree->isExpanded(current.parent()));
    // A valid rectangle shows the row is laid out in the view, not hidden under a collapsed
    // parent.
    EXPECT_TRUE(tree->visualRect(current).isValid());
    EXPECT_EQ(picked()->text(), path(u"a/b/c"_s));
}
