// The template editor: when "&Ok" can be pressed, the archive name's extension, editing an
// existing template, and the ways files come into the list (file dialog, wildcards, file types,
// dropped from the desktop, removed again).

#include "TemplatesFixture.h"
#include "operations/TAddByTypeForm.h"
#include "operations/TAddByWildForm.h"
#include "templates/TEditTempForm.h"
#include "widgets/TBrowseDirectoryDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;
using templates::TEditTempForm;

namespace {

// Adds lookups of the editor's children by object name, and a handler for the folder browser that
// opens before the wildcard and file-type pickers.
class EditorTest : public TemplatesFixture
{
protected:
    // A missing child is recorded as a non-fatal failure naming it, and the null pointer is still
    // returned.
    template <typename T> T* in(QWidget& editor, const char* name)
    {
        T* widget = editor.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The folder browser answers with this folder.
    void queueBrowse(const QString& folder)
    {
        // The handler checks the browser's texts and that OK starts disabled, then selects folder
        // and accepts; a dialog of another class is rejected after the failure is recorded.
        m_dialogs.driveDialog([folder](QDialog& dialog) {
            auto* browser = qobject_cast<TBrowseDirectoryDlg*>(&dialog);
            EXPECT_NE(browser, nullptr);
            if (browser == nullptr) return int(QDialog::Rejected);
            EXPECT_EQ(browser->title(), u"Select wildcard search folder"_s);
            EXPECT_EQ(browser->windowTitle(), u"Browse for Folder"_s);
            EXPECT_FALSE(browser->okEnabled());
            browser->setSelectedFolder(folder);
            return int(QDialog::Accepted);
        });
    }
};

} // namespace

// Ok needs a name without '/' or '\\', at least one file, and an archive name or the prompt
// checkbox; each rejected case takes away one of these from an accepted case.
TEST_F(EditorTest, OkNeedsANameAFileAndAnArchiveOrThePrompt)
{
    struct Case
    {
        QString name;
        bool file;
        QString archive;
        bool prompt;
        bool ok;
    };
    const Case cases[] = {
        {u"t"_s, true, u"a.zip"_s, false, true},     {u"t"_s, true, QString(), true, true},
        {QString(), true, u"a.zip"_s, true, false},  {u"t"_s, false, u"a.zip"_s, true, false},
        {u"t"_s, true, QString(), false, false},     {u"a/b"_s, true, u"a.zip"_s, false, false},
        {u"a\\b"_s, true, u"a.zip"_s, false, false},
    };
    // Each case gets a fresh editor, so nothing carries over; Ok is checked as disabled before
    // anything is entered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.archive.toStdString());
        TEditTempForm editor(form(), store());
        auto* ok = in<QPushButton>(editor, "Okbtn");
        EXPECT_FALSE(ok->isEnabled());
        in<QLineEdit>(editor, "TemplateNameEdit")->setText(c.name);
        in<QLineEdit>(editor, "ZipNameEdit")->setText(c.archive);
        if (c.prompt) in<QCheckBox>(editor, "SetZipNameCheckbox")->click();
        if (c.file) editor.AppendFiles({u"/etc/hosts"_s});
        EXPECT_EQ(ok->isEnabled(), c.ok);
    }
}

// Only text with no dot anywhere gets '.zip': '/srv/x.y/backup' keeps its name because its folder
// holds a dot, and empty text stays empty.
TEST_F(EditorTest, LeavingTheArchiveNameAddsZipToANameWithoutADot)
{
    const std::pair<QString, QString> cases[] = {{u"backup"_s, u"backup.zip"_s},
                                                 {u"backup.tar"_s, u"backup.tar"_s},
                                                 {u"/srv/x.y/backup"_s, u"/srv/x.y/backup"_s},
                                                 {QString(), QString()}};
    for (const auto& [typed, expected] : cases) {
        TEditTempForm editor(form(), store());
        auto* edit = in<QLineEdit>(editor, "ZipNameEdit");
        edit->setText(typed);
        // The signal is emitted directly, since the edit never gains and loses focus in the test.
        Q_EMIT edit->editingFinished();
        EXPECT_EQ(edit->text(), expected) << typed.toStdString();
    }
}

TEST_F(EditorTest, AnExistingTemplateKeepsItsNameAndFolder)
{
    // The settings are given in the order archive name, prompt, method, compression, use paths,
    // move, recurse, which is the order the manager lists them; the archive name is empty.
    saveTemplate(u"Weekly"_s, u"Work"_s, {u"/a"_s}, {QString(), true, 1, 2, true, false, true});
    saveTemplate(u"other"_s, u"Backups"_s, {u"/b"_s});
    TEditTempForm editor(form(), store());
    // Fills the folder box, whose current text LoadTemplate then sets to the template's folder.
    editor.FillFolders();
    editor.LoadTemplate(u"Weekly"_s);
    EXPECT_FALSE(in<QLineEdit>(editor, "TemplateNameEdit")->isEnabled());
    EXPECT_FALSE(in<QComboBox>(editor, "ComboBox1")->isEnabled());
    EXPECT_EQ(in<QComboBox>(editor, "ComboBox1")->currentText(), u"Work"_s);
    // No archive name stored: the template's name stands in.
    EXPECT_EQ(in<QLineEdit>(editor, "ZipNameEdit")->text(), u"Weekly"_s);
    // Settings() reports the template's name as the archive name, not the empty stored value.
    EXPECT_EQ(editor.Settings(),
              (templates::TemplateSettings{u"Weekly"_s, true, 1, 2, true, false, true}));
    EXPECT_TRUE(in<QPushButton>(editor, "Okbtn")->isEnabled());
}

TEST_F(EditorTest, SelectionDropAndRemoveFile)
{
    TEditTempForm editor(form(), store());
    auto* list = in<QListWidget>(editor, "ListBox1");
    // The first click takes this answer and appends both files; the empty answer that follows is
    // the cancelled second pick, which leaves the list unchanged.
    m_dialogs.answerPick({u"/data/a.txt"_s, u"/data/b.txt"_s});
    in<QPushButton>(editor, "NewButton3")->click();
    ASSERT_EQ(m_dialogs.picks().size(), 1);
    EXPECT_EQ(m_dialogs.picks()[0].kind, platform::PickerKind::OpenFiles);
    m_dialogs.answerPick({}); // cancelled: nothing changes
    in<QPushButton>(editor, "NewButton3")->click();

    QMimeData dropped;
    // One local file with a blank in its name and one web address, which the list does not take.
    dropped.setUrls({QUrl::fromLocalFile(u"/home/u/c d.txt"_s), QUrl(u"https://x.org/y"_s)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    // Item views receive drag events on their viewport, so the events are sent there.
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_EQ(editor.FileList(),
              (QStringList{u"/data/a.txt"_s, u"/data/b.txt"_s, u"/home/u/c d.txt"_s}));

    in<QLineEdit>(editor, "TemplateNameEdit")->setText(u"t"_s);
    in<QLineEdit>(editor, "ZipNameEdit")->setText(u"t.zip"_s);
    EXPECT_TRUE(in<QPushButton>(editor, "Okbtn")->isEnabled());
    // Rows 0 and 2 are selected together, so one click on the remove button takes both and leaves
    // b.txt.
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    in<QPushButton>(editor, "NewButton4")->click();
    EXPECT_EQ(editor.FileList(), QStringList{u"/data/b.txt"_s});
    list->item(0)->setSelected(true);
    in<QPushButton>(editor, "NewButton4")->click();
    // The list is empty again, so Ok goes off even though the name and archive are still set.
    EXPECT_FALSE(in<QPushButton>(editor, "Okbtn")->isEnabled());
}

TEST_F(EditorTest, WildcardsAddTheMasksOfTheByTypePicker)
{
    const QString base = path(u"base"_s);
    writeFile(base + u"/notes.txt"_s, "n");
    TEditTempForm editor(form(), store());
    editor.AppendFiles({u"/first"_s});

    // Handlers are given in the order the dialogs open: the folder browser comes before the
    // wildcard picker.
    queueBrowse(base);
    m_dialogs.driveDialog([](QDialog& dialog) {
        auto* picker = qobject_cast<operations::TAddByWildForm*>(&dialog);
        EXPECT_NE(picker, nullptr);
        if (picker == nullptr) return int(QDialog::Rejected);
        EXPECT_EQ(picker->findChild<QComboBox*>(u"ComboBox1"_s)->currentText(), u"*.*"_s);
        // Each AddBtnClick adds the picker's current mask under the browsed folder: first the
        // default '*.*', then '*.txt'.
        picker->AddBtnClick();
        picker->findChild<QComboBox*>(u"ComboBox1"_s)->setEditText(u"*.txt"_s);
        picker->AddBtnClick();
        return int(QDialog::Accepted);
    });
    in<QPushButton>(editor, "NewButton1")->click();
    // The masks are appended after the existing entry instead of replacing it.
    EXPECT_EQ(editor.FileList(), (QStringList{u"/first"_s, base + u"/*.*"_s, base + u"/*.txt"_s}));

    // Cancelled in the folder browser: the picker is not shown.
    in<QPushButton>(editor, "NewButton1")->click();
    // There are three dialogs in all: the browser and picker from the first click, and from the
    // second click only the browser, cancelled because no handler is left.
    EXPECT_EQ(m_dialogs.dialogs().size(), 3);
    EXPECT_EQ(editor.FileList().size(), 3);
}

// Each chosen file type adds "<folder>/*<extension>", the extension whole.
TEST_F(EditorTest, AssociationAddsAMaskPerChosenType)
{
    // A desktop entry claiming text/plain and text/html, plus defaults naming it, is written under
    // the fixture's data and config folders; the assertion below confirms RegisteredTypes lists
    // both.
    writeFile(path(u"data/applications/test-editor.desktop"_s),
              "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=/bin/cat %f\n"
              "MimeType=text/plain;text/html;\n");
    writeFile(path(u"config/mimeapps.list"_s),
              "[Default Applications]\ntext/plain=test-editor.desktop\n"
              "text/html=test-editor.desktop\n");
    const QStringList types = operations::TAddByTypeForm::RegisteredTypes();
    QStringList chosen;
    // RegisteredTypes lines end in ';' followed by the extension, so the two wanted types are
    // found by that ending.
    for (const QString& line : types)
        if (line.endsWith(u";.txt"_s) || line.endsWith(u";.html"_s)) chosen << line;
    ASSERT_EQ(chosen.size(), 2) << types.join(u'\n').toStdString();

    const QString base = path(u"site"_s);
    QDir().mkpath(base);
    TEditTempForm editor(form(), store());
    queueBrowse(base);
    m_dialogs.driveDialog([&chosen](QDialog& dialog) {
        auto* picker = qobject_cast<operations::TAddByTypeForm*>(&dialog);
        EXPECT_NE(picker, nullptr);
        if (picker == nullptr) return int(QDialog::Rejected);
        auto* list = picker->findChild<QListWidget*>(u"ListBox1"_s);
        const QStringList all = operations::TAddByTypeForm::RegisteredTypes();
        // Picker rows are addressed by their index in RegisteredTypes, which is read again inside
        // the handler.
        for (const QString& line : chosen)
            list->item(int(all.indexOf(line)))->setSelected(true);
        picker->OkBtnClick();
        // Returns the result OkBtnClick left on the picker, so the editor sees acceptance only if
        // the picker accepted.
        return picker->result();
    });
    in<QPushButton>(editor, "NewButton6")->click();
    QStringList expected;
    for (const QString& line : chosen)
        expected << base + u"/*"_s + line.mid(line.indexOf(u';') + 1);
    EXPECT_EQ(editor.FileList(), expected);
    EXPECT_TRUE(editor.FileList().contains(base + u"/*.html"_s));
}
