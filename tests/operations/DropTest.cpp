// Files arriving from outside: what the first bytes say, a zip opened instead of added, the old
// archive kinds refused, and everything else added through the drop window, end to end.

#include "AddFixture.h"
#include "operations/DroppedFiles.h"
#include "shell/ArchiveType.h"
#include "shell/TDropForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using shell::GetArchiveType;

namespace {

class DropTest : public AddFixture
{
protected:
    // Answers the drop window: runs what the person does, then clicks "Add".
    void queueDrop(std::function<void(QDialog&)> person)
    {
        m_dialogs.driveDialog([person](QDialog& dialog) {
            EXPECT_NE(qobject_cast<shell::TDropForm*>(&dialog), nullptr);
            if (person) person(dialog);
            auto* add = dialog.findChild<QPushButton*>(u"Button3"_s);
            EXPECT_TRUE(add->isEnabled());
            add->click();
            return int(QDialog::Accepted);
        });
    }
    static void check(QDialog& dialog, const char* name, bool on)
    {
        dialog.findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(on);
    }
};

} // namespace

TEST_F(DropTest, ArchiveTypeFromTheFirstFiveBytesOrASplitSetsEnd)
{
    struct Case
    {
        const char* name;
        QByteArray head;
        int kind;
    };
    const Case cases[] = {
        {"short.zip", "PK\x03\x04", shell::akUnreadable},
        {"data.bin", QByteArray("PK\x03\x04\x14", 5), shell::akZip},
        {"pk-and-lh.dat", "PKxlhrest", shell::akZip}, // the first rule wins
        {"arj-named.zip", QByteArray("\x60\xEA\x10\x00\x00", 5), shell::akArj},
        {"packed.lzh", QByteArray("\x20\x00-lh5-", 7), shell::akLzh},
        {"old.zoo", "ZOO 2.10 Archive", shell::akZoo},
        {"old.arc",
         QByteArray("\x1A\x08"
                    "abc",
                    5),
         shell::akArc},
        {"old.pak",
         QByteArray("\x1A\x0B"
                    "abc",
                    5),
         shell::akPak},
        {"readme.txt", "hello world", shell::akPlain},
        // The last volume of a split set: the set's data, then its end record (disk 2 of 3).
        {"set.zip", "data of the set" + QByteArray("PK\x05\x06\x02\0\0\0", 8) + QByteArray(14, 0),
         shell::akZip},
        // An end record of disk 0 after other bytes is no archive of ours, nor is one whose
        // comment would run past the end.
        {"tail.bin", "other data" + QByteArray("PK\x05\x06", 4) + QByteArray(18, 0),
         shell::akPlain},
        {"cut.bin",
         "other data" + QByteArray("PK\x05\x06\x02\0\0\0", 8) + QByteArray(12, 0) +
             QByteArray("\x05\0", 2),
         shell::akPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        writeFile(file, c.head);
        EXPECT_EQ(GetArchiveType(file), c.kind);
    }
    EXPECT_EQ(GetArchiveType(path(u"missing.zip"_s)), shell::akUnreadable);
    EXPECT_EQ(GetArchiveType(folder()), shell::akUnreadable);
    // A pipe is not opened (that would wait for a writer).
    const QString pipe = path(u"pipe"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    EXPECT_EQ(GetArchiveType(pipe), shell::akUnreadable);
}

TEST_F(DropTest, AZipOpensOldKindsAreRefusedForceAddAddsTheZip)
{
    const QString open = makeArchive(u"open.zip"_s, {{u"X.TXT"_s, "x"}});
    const QString other = makeArchive(u"other.zip"_s, {{u"Y.TXT"_s, "y"}});
    const QString arj = path(u"fake.zip"_s);
    writeFile(arj, QByteArray("\x60\xEA\x10\x00\x00rest", 9));
    openArchive(open);

    form().AddDroppedFiles({arj});
    EXPECT_EQ(m_dialogs.boxTexts(),
              QStringList{u"WinTarn does not support \"ARJ\" files at this time."_s});
    EXPECT_EQ(form().engine().ZipFileName(), open);

    form().AddDroppedFiles({other});
    EXPECT_EQ(form().engine().ZipFileName(), other);
    EXPECT_EQ(captions(), QStringList{u"Y.TXT"_s});
    EXPECT_TRUE(m_dialogs.dialogs().isEmpty());

    form().setForceAdd(true);
    queueDrop({});
    form().AddDroppedFiles({open});
    EXPECT_FALSE(form().ForceAdd());
    EXPECT_EQ(entries(other), (QStringList{u"Y.TXT"_s, u"open.zip"_s}));
    EXPECT_EQ(m_dialogs.dialogs().value(0).className, u"shell::TDropForm"_s);
}

// Lines removed are not added; an archive chosen in the window receives the files and is shown.
// The picture of the drop window goes to WINTARN_SCREENSHOT_DIR when set.
TEST_F(DropTest, RemovedLinesStayOutAndTheChosenArchiveReceives)
{
    const QString first = makeArchive(u"first.zip"_s, {{u"X.TXT"_s, "x"}});
    const QString second = makeArchive(u"second.zip"_s, {{u"Y.TXT"_s, "y"}});
    const QByteArray firstBefore = readFile(first);
    const QString src = path(u"src"_s);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(src + u'/' + QString::fromLatin1(name), name);
    openArchive(first);
    m_dialogs.answerPick({second});
    queueDrop([](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>(u"ListBox1"_s);
        list->setCurrentRow(1, QItemSelectionModel::Select);
        // The picture of the window as the person sees it, when asked for.
        const QString pictures = qEnvironmentVariable("WINTARN_SCREENSHOT_DIR");
        if (!pictures.isEmpty()) {
            QTest::qWait(300); // shown by now; let it lay out and paint
            dialog.grab().save(pictures + u"/drop-window.png"_s, "PNG");
        }
        dialog.findChild<QPushButton*>(u"Button6"_s)->click();
        dialog.findChild<QPushButton*>(u"Button2"_s)->click(); // Select Zip
    });
    form().AddDroppedFiles({src + u"/a.txt"_s, src + u"/b.txt"_s, src + u"/c.txt"_s});
    EXPECT_EQ(entries(second), (QStringList{u"Y.TXT"_s, u"a.txt"_s, u"c.txt"_s}));
    EXPECT_EQ(readFile(first), firstBefore);
    EXPECT_EQ(form().engine().ZipFileName(), second);
    QStringList shown = captions();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{u"Y.TXT"_s, u"a.txt"_s, u"c.txt"_s}));
    EXPECT_FALSE(form().Busy());
}

TEST_F(DropTest, CancelChangesNothing)
{
    const QString archive = makeArchive(u"keep.zip"_s, {{u"X.TXT"_s, "x"}});
    const QByteArray before = readFile(archive);
    writeFile(path(u"src/a.txt"_s), "a");
    openArchive(archive);
    m_dialogs.driveDialog([](QDialog& dialog) {
        check(dialog, "Movebox", true);
        return int(QDialog::Rejected);
    });
    form().AddDroppedFiles({path(u"src/a.txt"_s)});
    EXPECT_EQ(readFile(archive), before);
    EXPECT_TRUE(QFile::exists(path(u"src/a.txt"_s)));
    EXPECT_FALSE(form().engine().MoveFiles());
    EXPECT_FALSE(form().Busy());
}

// A dropped folder walked with "Recurse subdirectories": hidden files only with the hidden box.
TEST_F(DropTest, HiddenFilesOnlyWithTheHiddenBox)
{
    const QString src = path(u"drop"_s);
    writeFile(src + u"/seen.txt"_s, "s");
    writeFile(src + u"/.secret"_s, "h");
    writeFile(src + u"/sub/deep.txt"_s, "d");
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        const QString archive = makeArchive(u"hidden.zip"_s, {{u"X.TXT"_s, "x"}});
        openArchive(archive);
        queueDrop([hidden](QDialog& dialog) {
            check(dialog, "Includebox", true);
            dialog.findChild<QCheckBox*>(u"Includebox"_s)->click();
            dialog.findChild<QCheckBox*>(u"Includebox"_s)->click(); // on again, group open
            check(dialog, "Recursebox", true);
            check(dialog, "Hiddenbox", hidden);
        });
        form().AddDroppedFiles({src});
        const QString base = src.mid(1);
        QStringList expected{base + u"/seen.txt"_s, base + u"/sub/deep.txt"_s, u"X.TXT"_s};
        if (hidden) expected << base + u"/.secret"_s;
        expected.sort();
        EXPECT_EQ(entries(archive), expected);
        EXPECT_FALSE(form().engine().IncludeHiddenFiles());
    }
}

// A source that cannot be read is skipped with a warning; the archive stays byte-identical.
TEST_F(DropTest, UnreadableSourceIsSkippedAndTheArchiveStaysAsItWas)
{
    const QString archive = makeArchive(u"skip.zip"_s, {{u"X.TXT"_s, "x"}});
    const QByteArray before = readFile(archive);
    const QString source = path(u"locked.txt"_s);
    if (geteuid() == 0) {
        // Permissions do not stop root: a pipe is a source no one can read as a file (and
        // looking at it must not wait for a writer).
        ASSERT_EQ(mkfifo(QFile::encodeName(source).constData(), 0644), 0);
    } else {
        writeFile(source, "locked");
        QFile::setPermissions(source, QFileDevice::Permissions());
    }
    openArchive(archive);
    queueDrop({});
    form().AddDroppedFiles({source});
    EXPECT_EQ(m_dialogs.boxTexts().value(0), u"Skipping \"locked.txt\", unable to open file."_s);
    EXPECT_EQ(m_dialogs.boxTexts().value(1), u"Some files were skipped while adding."_s);
    EXPECT_EQ(readFile(archive), before);
    EXPECT_FALSE(form().Busy());
}

// "Span disks" in the drop window adds in multidisk mode (kept afterwards, as after the Add
// dialog), and "Clear disks" holds for that add only.
TEST_F(DropTest, SpanDisksAddsInMultidiskMode)
{
    const platform::Drives drives = removableDrives();
    const QString archive = path(u"usb/span.zip"_s);
    QFile::rename(makeArchive(u"span.zip"_s, {{u"X.TXT"_s, "x"}}), archive);
    writeFile(path(u"src/a.txt"_s), "a");
    openArchive(archive);
    queueDrop([](QDialog& dialog) { check(dialog, "Spanbox", true); });
    operations::AddDroppedFiles(form(), {path(u"src/a.txt"_s)}, &drives);
    EXPECT_TRUE(form().engine().MultidiskMode());
    EXPECT_FALSE(form().engine().ClearDisks());
    EXPECT_EQ(entries(archive), (QStringList{u"X.TXT"_s, u"a.txt"_s}));
    EXPECT_EQ(captions(), (QStringList{u"X.TXT"_s, u"a.txt"_s}));
}
