// The drop window's own rules: what its lines show, "Remove", the tree group, the floppy group
// and "Add" following the archive named, and typed texts in the two combo boxes.

#include "ExplorerFixture.h"
#include "shell/TDropForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>

using namespace Qt::StringLiterals;
using shell::TDropForm;

namespace {

// Each test starts with a main window made by newForm() in this constructor, and this->form() is
// then passed to every TDropForm as its owner.
class DropFormTest : public ExplorerFixture
{
protected:
    DropFormTest() { newForm(); }
    // A missing child is reported as a non-fatal failure that carries the object name, and the
    // null pointer is still returned to the caller.
    template <typename T> static T* find(const TDropForm& form, const char* name)
    {
        T* widget = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Reads ListBox1 row by row, so the tests compare the texts the user sees rather than the
    // paths kept behind them.
    static QStringList lines(const TDropForm& form)
    {
        QStringList texts;
        auto* list = find<QListWidget>(form, "ListBox1");
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }
    // Parent folders are made first, then the file is filled with size bytes of 'x', since only
    // its size is shown by the drop window; the ASSERT_TRUE leaves this helper only, not the test.
    void write(const QString& name, qsizetype size)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
};

} // namespace

TEST_F(DropFormTest, LinesShowFolderNamesAndFileSizes)
{
    write(u"docs/report.txt"_s, 1536);
    write(u"tiny.txt"_s, 10);
    // Example: 1536 bytes shows as "2KB" and 10 bytes as "10bytes"; a folder shows its name alone,
    // and a path that no longer exists keeps its line with an empty size; every line starts with a
    // space and shows the file name only, while files() keeps full paths in order.
    TDropForm form(this->form(), platform::Drives());
    form.setFiles(
        {path(u"docs"_s), path(u"docs/report.txt"_s), path(u"tiny.txt"_s), path(u"gone.txt"_s)});
    EXPECT_EQ(lines(form), (QStringList{u" docs"_s, u" report.txt   2KB"_s,
                                        u" tiny.txt   10bytes"_s, u" gone.txt   "_s}));
    EXPECT_EQ(form.files().value(1), path(u"docs/report.txt"_s));
    auto* list = find<QListWidget>(form, "ListBox1");
    const QModelIndex first = list->model()->index(0, 0);
    EXPECT_EQ(list->itemDelegate()->sizeHint(QStyleOptionViewItem(), first).height(),
              TDropForm::LineHeight);
    EXPECT_FALSE(list->item(0)->icon().isNull());
}

// "Remove" takes only the line with the focus, however many are selected.
TEST_F(DropFormTest, RemoveTakesTheFocusedLineOnly)
{
    TDropForm form(this->form(), platform::Drives());
    form.setFiles({u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s});
    auto* list = find<QListWidget>(form, "ListBox1");
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    list->item(3)->setSelected(true);
    // NoUpdate moves the focus to row 2 without touching the selection of rows 0, 2 and 3, so
    // Button6Click removes "/c" alone.
    list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    form.Button6Click();
    EXPECT_EQ(form.files(), (QStringList{u"/a"_s, u"/b"_s, u"/d"_s}));
    list->clearSelection();
    form.Button6Click(); // nothing selected: nothing removed
    EXPECT_EQ(form.files().size(), 3);
}

TEST_F(DropFormTest, IncludePathsOpensAndClosesTheTreeGroup)
{
    TDropForm form(this->form(), platform::Drives());
    // All three sub-options are checked first; after the group is closed and opened again,
    // choices() reports them false while IncludePaths stays true.
    form.SetIncludePaths(true);
    for (const char* name : {"Recursebox", "DirInfoBox", "Volumebox"})
        find<QCheckBox>(form, name)->setChecked(true);
    auto* include = find<QCheckBox>(form, "Includebox");
    include->click();
    EXPECT_FALSE(find<QGroupBox>(form, "Treebox")->isEnabled());
    include->click();
    EXPECT_TRUE(find<QGroupBox>(form, "Treebox")->isEnabled());
    const shell::DropChoices chosen = form.choices();
    EXPECT_TRUE(chosen.IncludePaths);
    EXPECT_FALSE(chosen.Recurse || chosen.DirEntries || chosen.VolumeLabel);
}

// "Add" waits for an archive; "Floppy Disks" is open for one on a removable drive only.
TEST_F(DropFormTest, TheArchiveNamedDecidesAddAndFloppyDisks)
{
    // A sysfs tree and mountinfo are built under "drives": sdb is marked removable, sdb1 is a
    // partition of it, reached through both dev/block and class/block links named by the device
    // number that mountinfo mounts on the usb folder; platform::Drives reads these paths instead
    // of the system's.
    const QString root = path(u"drives"_s);
    auto writeText = [](const QString& file, const QByteArray& text) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    };
    writeText(root + u"/sys/devices/usb/block/sdb/removable"_s, "1\n");
    writeText(root + u"/sys/devices/usb/block/sdb/sdb1/partition"_s, "1\n");
    QDir().mkpath(root + u"/sys/dev/block"_s);
    QDir().mkpath(root + u"/sys/class/block"_s);
    QFile::link(root + u"/sys/devices/usb/block/sdb/sdb1"_s, root + u"/sys/dev/block/8:17"_s);
    QFile::link(root + u"/sys/devices/usb/block/sdb/sdb1"_s, root + u"/sys/class/block/sdb1"_s);
    writeText(root + u"/mountinfo"_s, "1 0 254:0 / / rw - ext4 /dev/vda rw\n20 1 8:17 / " +
                                          QFile::encodeName(path(u"usb"_s)) +
                                          " rw - vfat /dev/sdb1 rw\n");
    QDir().mkpath(path(u"usb"_s));
    const platform::Drives drives(root + u"/mountinfo"_s, root + u"/sys"_s);

    TDropForm form(this->form(), drives);
    auto* add = find<QPushButton>(form, "Button3");
    auto* disks = find<QGroupBox>(form, "Diskbox");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(disks->isEnabled());

    // answerPick queues the path the next file dialog returns; New Zip puts it in Zipbox, which
    // enables Add, and because it lies on the removable mount, Diskbox too.
    m_dialogs.answerPick({path(u"usb/new.zip"_s)});
    find<QPushButton>(form, "Button1")->click(); // New Zip
    EXPECT_EQ(find<QLineEdit>(form, "Zipbox")->text(), path(u"usb/new.zip"_s));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(disks->isEnabled());
    find<QCheckBox>(form, "Spanbox")->setChecked(true);
    find<QCheckBox>(form, "Clearbox")->setChecked(true);

    // An archive on the fixed mount closes Diskbox again, and Span and Clear read false although
    // both boxes were checked.
    form.setArchive(path(u"fixed.zip"_s));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(disks->isEnabled());
    EXPECT_FALSE(form.choices().Span || form.choices().Clear);
    EXPECT_EQ(m_dialogs.picks().value(0).title, u"New Archive"_s);
}

// A text typed into a combo box selects no line: the caller then adds nothing (action) or keeps
// its level (compression).
TEST_F(DropFormTest, TypedTextsSelectNoLine)
{
    TDropForm form(this->form(), platform::Drives());
    form.setCompressionLine(2);
    shell::DropChoices chosen = form.choices();
    EXPECT_EQ(chosen.ActionLine, 0);
    EXPECT_EQ(chosen.CompressLine, 2);
    find<QComboBox>(form, "Actionbox")->setEditText(u"Add them all"_s);
    find<QComboBox>(form, "Compressbox")->setEditText(u"Squeeze"_s);
    chosen = form.choices();
    EXPECT_EQ(chosen.ActionLine, -1);
    EXPECT_EQ(chosen.CompressLine, -1);
    find<QComboBox>(form, "Actionbox")->setCurrentIndex(2);
    EXPECT_EQ(form.choices().ActionLine, 2);
}
