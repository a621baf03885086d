// The template store: what the editor writes is what the manager and the applying read back,
// names matched without case, the folder offered first, deleting, and the list files.

#include "TemplatesFixture.h"
#include "templates/TEditTempForm.h"
#include "templates/TTempManForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <unistd.h>

using namespace Qt::StringLiterals;
using templates::TemplateSettings;
using templates::TemplateStore;

namespace {

class TemplateStoreTest : public TemplatesFixture
{
};

} // namespace

// Every setting the editor can hold, written by its Save and read back as the manager shows it.
TEST_F(TemplateStoreTest, EditorSettingsComeBackToTheManager)
{
    struct Case
    {
        QString name, folder, archive;
        bool prompt;
        const char* method;
        const char* compression;
        bool paths, move, recurse;
        TemplateSettings expected;
        QStringList lines;
    };
    const Case cases[] = {
        {u"weekly"_s,
         u"backups"_s,
         u"/srv/weekly.zip"_s,
         false,
         "MethodAdd",
         "CompressionNormal",
         false,
         false,
         false,
         {u"/srv/weekly.zip"_s, false, 0, 1, false, false, false},
         {u"/home/a/*.txt"_s, u"/home/a/notes.doc"_s}},
        {u"Daily Run"_s,
         u"Work"_s,
         QString(),
         true,
         "MethodUpdate",
         "CompressionBest",
         true,
         false,
         true,
         {QString(), true, 1, 0, true, false, true},
         {u"/z/b"_s, u"/a/c"_s, u"/m/*.*"_s}},
        {u"mail@home"_s,
         u"backups"_s,
         u"mail.zip"_s,
         false,
         "MethodFreshen",
         "CompressionNone",
         false,
         true,
         false,
         {u"mail.zip"_s, false, 2, 3, false, true, false},
         {u"/var/mail/*"_s}},
        {u"least"_s,
         u"Work"_s,
         u"l.zip"_s,
         true,
         "MethodAdd",
         "CompressionLeast",
         true,
         true,
         true,
         {u"l.zip"_s, true, 0, 2, true, true, true},
         {u"/x"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        templates::TEditTempForm editor(form(), store());
        editor.FillFolders();
        editor.findChild<QLineEdit*>(u"TemplateNameEdit"_s)->setText(c.name);
        editor.findChild<QLineEdit*>(u"ZipNameEdit"_s)->setText(c.archive);
        editor.findChild<QCheckBox*>(u"SetZipNameCheckbox"_s)->setChecked(c.prompt);
        editor.findChild<QComboBox*>(u"ComboBox1"_s)->setEditText(c.folder);
        editor.findChild<QRadioButton*>(QString::fromLatin1(c.method))->setChecked(true);
        editor.findChild<QRadioButton*>(QString::fromLatin1(c.compression))->setChecked(true);
        editor.findChild<QCheckBox*>(u"PathBox"_s)->setChecked(c.paths);
        editor.findChild<QCheckBox*>(u"MoveBox"_s)->setChecked(c.move);
        editor.findChild<QCheckBox*>(u"RecurseBox"_s)->setChecked(c.recurse);
        editor.AppendFiles(c.lines);
        ASSERT_TRUE(editor.Save());

        EXPECT_EQ(store().FolderOf(c.name), c.folder);
        EXPECT_EQ(store().Read(c.name), c.expected);
        QStringList lines;
        ASSERT_TRUE(store().ReadList(c.name, lines));
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(QFile::exists(path(u"data/wintarn/templates/"_s + c.name + u".wtt"_s)));

        // The editor shows it again as it was saved.
        templates::TEditTempForm again(form(), store());
        again.FillFolders();
        again.LoadTemplate(c.name);
        EXPECT_EQ(again.Settings().ArchiveName, c.archive.isEmpty() ? c.name : c.archive);
        EXPECT_EQ(again.FileList(), c.lines);
        EXPECT_EQ(again.Folder(), c.folder);
    }
    EXPECT_EQ(store().Paths(), (QStringList{u"backups\\mail@home"_s, u"backups\\weekly"_s,
                                            u"Work\\Daily Run"_s, u"Work\\least"_s}));
    EXPECT_EQ(templates::TTempManForm::SettingsLines(store().Read(u"Daily Run"_s)),
              (QStringList{u"Prompt - True"_s, u"Method - 1"_s, u"Compression - 0"_s,
                           u"Use Paths - True"_s, u"Move - False"_s, u"Recurse - True"_s}));
}

// Missing values read as their defaults; names and folders are found whatever their case.
TEST_F(TemplateStoreTest, NamesMatchWithoutCaseAndMissingValuesDefault)
{
    EXPECT_EQ(store().Read(u"nothing"_s), TemplateSettings());
    EXPECT_EQ(store().Paths(), QStringList());

    saveTemplate(u"Weekly"_s, u"Backups"_s, {u"/a"_s}, {u"w.zip"_s, true, 2, 0, true, true, true});
    for (const QString& asked : {u"weekly"_s, u"WEEKLY"_s, u"Weekly"_s}) {
        SCOPED_TRACE(asked.toStdString());
        EXPECT_EQ(store().StoredName(asked), u"Weekly"_s);
        EXPECT_EQ(store().FolderOf(asked), u"Backups"_s);
        EXPECT_EQ(store().Read(asked).ArchiveName, u"w.zip"_s);
        QStringList lines;
        EXPECT_TRUE(store().ReadList(asked, lines));
        EXPECT_EQ(lines, QStringList{u"/a"_s});
    }
    // A second template in "BACKUPS" lands in the same folder key.
    saveTemplate(u"daily"_s, u"BACKUPS"_s, {u"/b"_s});
    EXPECT_EQ(store().Folders(), QStringList{u"Backups"_s});
    // Rewriting under another case keeps one list file.
    ASSERT_TRUE(store().WriteList(u"WEEKLY"_s, {u"/c"_s}));
    EXPECT_EQ(QDir(store().listFolder()).entryList(QDir::Files, QDir::Name),
              (QStringList{u"Weekly.wtt"_s, u"daily.wtt"_s}));
}

TEST_F(TemplateStoreTest, FavoritesIsOfferedUntilAFolderExists)
{
    templates::TEditTempForm editor(form(), store());
    editor.FillFolders();
    auto* folders = editor.findChild<QComboBox*>(u"ComboBox1"_s);
    EXPECT_EQ(folders->count(), 1);
    EXPECT_EQ(folders->currentText(), u"Favorites"_s);

    saveTemplate(u"t1"_s, u"Work"_s, {u"/a"_s});
    saveTemplate(u"t2"_s, u"Archive"_s, {u"/a"_s});
    editor.FillFolders();
    EXPECT_EQ(folders->count(), 2);
    EXPECT_EQ(folders->itemText(0), u"Archive"_s);
    EXPECT_EQ(folders->currentText(), u"Archive"_s);

    // A folder left empty is saved in the default folder, never as a template without one.
    folders->setEditText(QString());
    EXPECT_EQ(editor.Folder(), u"Favorites"_s);
}

// Lists written by hand or by older versions: '\' between folders, CR LF, blank lines.
TEST_F(TemplateStoreTest, ListFilesReadBothSeparators)
{
    writeFile(store().listFolder() + u"/old.wtt"_s,
              "C:\\DATA\\*.txt\r\n\r\n/home/u/docs/a b.txt\r\n/srv\\mixed/x.txt\n");
    QStringList lines;
    ASSERT_TRUE(store().ReadList(u"old"_s, lines));
    EXPECT_EQ(lines,
              (QStringList{u"C:/DATA/*.txt"_s, u"/home/u/docs/a b.txt"_s, u"/srv/mixed/x.txt"_s}));

    QString error;
    EXPECT_FALSE(store().ReadList(u"missing"_s, lines, &error));
    EXPECT_TRUE(error.contains(u"missing.wtt"_s)) << error.toStdString();
    // A name that is no file name never reaches the disk.
    EXPECT_FALSE(store().WriteList(u"../escape"_s, {u"/a"_s}));
    EXPECT_FALSE(QFile::exists(store().listFolder() + u"/../escape.wtt"_s));
}

// A list is replaced by a complete new file, never rewritten in place: a second name of the old
// file keeps the old list whole.
TEST_F(TemplateStoreTest, ListsAreReplacedWhole)
{
    ASSERT_TRUE(store().WriteList(u"t"_s, {u"/old/one"_s, u"/old/two"_s}));
    const QString list = store().ListFile(u"t"_s);
    const QString second = path(u"second-name.wtt"_s);
    ASSERT_EQ(::link(QFile::encodeName(list).constData(), QFile::encodeName(second).constData()),
              0);
    ASSERT_TRUE(store().WriteList(u"t"_s, {u"/new"_s}));
    EXPECT_EQ(readFile(second), "/old/one\n/old/two\n");
    EXPECT_EQ(readFile(list), "/new\n");
    EXPECT_EQ(QDir(store().listFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"t.wtt"_s});
}

// Deleting the last template of a folder removes the folder; the value naming the folder stays.
TEST_F(TemplateStoreTest, DeletingTheLastTemplateRemovesItsFolder)
{
    saveTemplate(u"weekly"_s, u"backups"_s, {u"/a"_s});
    saveTemplate(u"daily"_s, u"backups"_s, {u"/b"_s});
    saveTemplate(u"mail"_s, u"work"_s, {u"/c"_s});

    store().Delete(u"weekly"_s);
    EXPECT_FALSE(keyExists(u"backups\\weekly"_s));
    EXPECT_TRUE(keyExists(u"backups"_s));
    EXPECT_FALSE(QFile::exists(store().listFolder() + u"/weekly.wtt"_s));

    store().Delete(u"DAILY"_s);
    EXPECT_FALSE(keyExists(u"backups"_s));
    EXPECT_EQ(store().Folders(), QStringList{u"work"_s});
    EXPECT_EQ(store().FolderOf(u"daily"_s), u"backups"_s);
    // Reading the deleted template brings no key back (it would show up as a template).
    EXPECT_EQ(store().Read(u"daily"_s), TemplateSettings());
    EXPECT_FALSE(keyExists(u"backups"_s));

    // Without a recorded folder nothing happens.
    store().Delete(u"unknown"_s);
    EXPECT_EQ(store().Paths(), QStringList{u"work\\mail"_s});
}
