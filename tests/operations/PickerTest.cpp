// The two pickers a template uses to name files by type: by association (the desktop's types
// with a program and a description) and by wildcard below a base folder.

#include "OperationsFixture.h"
#include "operations/TAddByTypeForm.h"
#include "operations/TAddByWildForm.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionViewItem>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;

namespace {

class PickerTest : public OperationsFixture
{
protected:
    // The fixture's constructor calls newForm(), so each test here starts with a fresh form made
    // by OperationsFixture.
    PickerTest() { newForm(); }
};

} // namespace

TEST_F(PickerTest, ByTypeTakesEachPieceThatHasFilesOrIsConfirmed)
{
    // The base folder holds only notes.txt and setup.ini, so of the second filter's four patterns
    // only *.TXT and *.INI match files.
    const QString base = path(u"base"_s);
    writeFile(base + u"/notes.txt"_s, "n");
    writeFile(base + u"/setup.ini"_s, "i");
    // The base is given with a trailing slash, yet results join base and pattern with one slash,
    // so the picker does not double the separator.
    operations::TAddByWildForm picker(base + u'/');
    auto* filter = picker.findChild<QComboBox*>(u"ComboBox1"_s);
    auto* ok = picker.findChild<QPushButton*>(u"OkBtn"_s);
    EXPECT_EQ(filter->currentText(), u"*.*"_s);
    QStringList offered;
    for (int i = 0; i < filter->count(); ++i)
        offered << filter->itemText(i);
    EXPECT_EQ(offered, (QStringList{u"*.*"_s, u"*.TXT;*.DOC;*.BAT;*.INI"_s, u"*.EXE;*.DLL"_s,
                                    u"*.BMP.;*.GIF;*.JPG;*.PIC"_s, u"*.PAS.;*.DMF;*.DPR;*.INC"_s}));
    // Nothing has been added yet, so OK starts disabled.
    EXPECT_FALSE(ok->isEnabled());

    filter->setCurrentIndex(1);
    // Answers are used in pattern order and only for patterns with no matching file: *.TXT and
    // *.INI ask nothing, so the No goes to *.DOC and the Yes to *.BAT.
    m_dialogs.answerBoxes({BoxAnswer::No, BoxAnswer::Yes}); // .DOC no, .BAT yes
    picker.AddBtnClick();
    const QString question =
        u"No files of that type are in "_s + base + u".\nAdd the file type anyway?"_s;
    // Both questions name the folder, not the pattern, so the two texts are identical.
    EXPECT_EQ(m_dialogs.boxTexts(), (QStringList{question, question}));
    // Confirmed and found patterns keep the filter's order: TXT, BAT, INI; the refused DOC is
    // dropped.
    EXPECT_EQ(picker.Result(),
              (QStringList{base + u"/*.TXT"_s, base + u"/*.BAT"_s, base + u"/*.INI"_s}));
    // After an add the edit text is cleared, and OK turns on once the result has entries.
    EXPECT_TRUE(filter->currentText().isEmpty());
    EXPECT_TRUE(ok->isEnabled());

    // A single type is taken as it is, without looking.
    filter->setEditText(u"*.xyz"_s);
    // A text without ';' is added unchecked: no *.xyz file exists, yet the box count stays at 2.
    picker.AddBtnClick();
    EXPECT_EQ(picker.Result().last(), base + u"/*.xyz"_s);
    EXPECT_EQ(m_dialogs.boxTexts().size(), 2);

    picker.ClearBtnClick();
    EXPECT_TRUE(picker.Result().isEmpty());
    // Clearing empties the result and turns OK off again.
    EXPECT_FALSE(ok->isEnabled());

    operations::TAddByWildForm nowhere(path(u"missing"_s));
    // A base folder that does not exist disables Add from the start.
    EXPECT_FALSE(nowhere.findChild<QPushButton*>(u"AddBtn"_s)->isEnabled());
}

// A type with a default application on the desktop is offered once, with its description.
TEST_F(PickerTest, ByAssociationListsTypesWithAProgramAndADescription)
{
    // Gives text/plain a default application, so RegisteredTypes has at least one type with a
    // program to report.
    writeFile(path(u"data/applications/test-editor.desktop"_s),
              "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=/bin/cat %f\n"
              "MimeType=text/plain;\n");
    writeFile(path(u"config/mimeapps.list"_s),
              "[Default Applications]\ntext/plain=test-editor.desktop\n");
    // Each line is "description;extension", for example "Plain text document;.txt".
    const QStringList lines = operations::TAddByTypeForm::RegisteredTypes();
    EXPECT_TRUE(lines.contains(u"Plain text document;.txt"_s)) << lines.join(u'\n').toStdString();
    // The line count equals the count of distinct lines, so no type is listed twice.
    EXPECT_EQ(lines.size(), QSet<QString>(lines.begin(), lines.end()).size());
    QStringList sorted = lines;
    // The list must already be in case-insensitive order, so sorting a copy leaves it unchanged.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(lines, sorted);

    operations::TAddByTypeForm picker;
    auto* list = picker.findChild<QListWidget*>(u"ListBox1"_s);
    // The list widget rows follow RegisteredTypes one to one, so a line's index in lines is also
    // its row.
    ASSERT_EQ(list->count(), lines.size());
    const int row = int(lines.indexOf(u"Plain text document;.txt"_s));
    // The row shows only the description, the part before ';'.
    EXPECT_EQ(list->item(row)->text(), u"Plain text document"_s);
    // The row delegate asks for at least 36 pixels of height for the item.
    EXPECT_GE(list->itemDelegate()
                  ->sizeHint(QStyleOptionViewItem(), list->model()->index(row, 0))
                  .height(),
              36);
    picker.OkBtnClick(); // nothing chosen: stays open
    EXPECT_TRUE(picker.Result().isEmpty());
    list->setCurrentRow(row);
    // ListBox1Click puts the chosen line's extension into Label2.
    picker.ListBox1Click();
    EXPECT_EQ(picker.findChild<QLabel*>(u"Label2"_s)->text(), u".txt"_s);
    picker.OkBtnClick();
    // OK returns the whole line as the result, the extension separately, and accepts the dialog.
    EXPECT_EQ(picker.Result(), QStringList{u"Plain text document;.txt"_s});
    EXPECT_EQ(picker.CurrentExtension(), u".txt"_s);
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
}
