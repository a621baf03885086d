// Add end to end through the Add Files dialog on files the tests make, judged by unzip and 7-Zip:
// the three actions against file dates, the compression levels, paths, recursion, moving, the
// floppy boxes, and the failures that must leave the archive as it was.

#include "AddFixture.h"
#include "explorer/HelpWindow.h"
#include "operations/AddCommand.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <unistd.h>

using namespace Qt::StringLiterals;
using operations::TAddFilesDialog;
using operations::TCompressAction;
using operations::TCompressLevel;
using platform::BoxAnswer;

namespace {

class AddTest : public AddFixture
{
};

} // namespace

// The archive holds A.TXT and B.TXT from 2000; on disk A.TXT is newer, B.TXT older and C.TXT new.
TEST_F(AddTest, AddFreshenAndUpdateFollowTheFileDates)
{
    const QString src = path(u"src"_s);
    writeFile(src + u"/A.TXT"_s, "new a", New);
    writeFile(src + u"/B.TXT"_s, "old b", Old);
    writeFile(src + u"/C.TXT"_s, "new c", New);
    struct Case
    {
        TCompressAction action;
        QByteArray a, b;
        bool cAdded;
    };
    const Case cases[] = {
        {TCompressAction::tcaAdd, "new a", "old b", true},
        {TCompressAction::tcaRefresh, "new a", "b in zip", false},
        {TCompressAction::tcaUpdate, "new a", "b in zip", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        const QString archive =
            makeArchive(u"dates.zip"_s, {{u"A.TXT"_s, "a in zip"}, {u"B.TXT"_s, "b in zip"}});
        openArchive(archive);
        m_dialogs = {};
        add({.folder = src, .names = {u"A.TXT"_s, u"B.TXT"_s, u"C.TXT"_s}, .action = c.action});
        EXPECT_TRUE(m_dialogs.boxTexts().isEmpty())
            << m_dialogs.boxTexts().join(u'\n').toStdString();
        QStringList expected{u"A.TXT"_s, u"B.TXT"_s};
        if (c.cAdded) expected << u"C.TXT"_s;
        EXPECT_EQ(entries(archive), expected);
        EXPECT_EQ(entryData(archive, u"A.TXT"_s), c.a);
        EXPECT_EQ(entryData(archive, u"B.TXT"_s), c.b);
        EXPECT_EQ(captions(), expected); // listed again
        EXPECT_FALSE(form().Busy());
        // The dialog was titled for the archive and remembered its folder and action.
        EXPECT_EQ(m_dialogs.dialogs().value(0).title, u"Add Files to DATES.ZIP"_s);
    }
}

TEST_F(AddTest, CompressionLevelsAndIncludePaths)
{
    const QString src = path(u"src"_s);
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + QByteArray::number(i % 17) + " of a text that packs well\n";
    writeFile(src + u"/PACK.TXT"_s, text);
    struct Case
    {
        TCompressLevel level;
        bool stored;
    };
    const Case cases[] = {{TCompressLevel::tclBest, false},
                          {TCompressLevel::tclNormal, false},
                          {TCompressLevel::tclLeast, false},
                          {TCompressLevel::tclNone, true}};
    for (bool includePaths : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(c.level) << " paths " << includePaths);
            const QString archive = makeArchive(u"levels.zip"_s, {{u"X.TXT"_s, "x"}});
            openArchive(archive);
            add({.folder = src,
                 .names = {u"PACK.TXT"_s},
                 .level = c.level,
                 .includePaths = includePaths});
            // Paths are kept as given, without the leading separator.
            const QString stored = includePaths ? src.mid(1) + u"/PACK.TXT"_s : u"PACK.TXT"_s;
            QStringList expected{stored, u"X.TXT"_s};
            expected.sort();
            EXPECT_EQ(entries(archive), expected);
            const QString method = methods(archive).value(stored);
            if (c.stored)
                EXPECT_EQ(method, u"Stored"_s);
            else
                EXPECT_TRUE(method.startsWith(u"Defl"_s)) << method.toStdString();
            EXPECT_EQ(entryData(archive, stored), text);
            EXPECT_EQ(form().engine().Compression(), operations::CompressionForLevel(int(c.level)));
        }
    }
}

// Sub-folders come deepest first, after what was there; a link back up does not loop.
TEST_F(AddTest, SubfolderMasksComeDeepestFirst)
{
    const QString root = path(u"tree"_s);
    writeFile(root + u"/top.txt"_s, "top");
    writeFile(root + u"/A/a.txt"_s, "a");
    writeFile(root + u"/A/B/b.txt"_s, "b");
    writeFile(root + u"/.hidden/h.txt"_s, "h");
    ASSERT_TRUE(QFile::link(root + u"/A"_s, root + u"/A/B/up"_s));
    QStringList list{root + u"/top.txt"_s};
    operations::AddSubfolderMasks(root, list);
    EXPECT_EQ(list, (QStringList{root + u"/top.txt"_s, root + u"/A/B/*.*"_s, root + u"/A/*.*"_s}));
}

TEST_F(AddTest, RecurseStoresEveryFileOnce)
{
    const QString root = path(u"tree"_s);
    writeFile(root + u"/top.txt"_s, "top");
    writeFile(root + u"/A/a.txt"_s, "a");
    writeFile(root + u"/A/B/b.txt"_s, "b");
    const QString archive = makeArchive(u"tree.zip"_s, {{u"X.TXT"_s, "x"}});
    openArchive(archive);
    add({.folder = root, .names = {u"top.txt"_s}, .includePaths = true, .recurse = true});
    const QString base = root.mid(1);
    QStringList expected{base + u"/A/B/b.txt"_s, base + u"/A/a.txt"_s, base + u"/top.txt"_s,
                         u"X.TXT"_s};
    expected.sort();
    EXPECT_EQ(entries(archive), expected);
    // The options of one add do not carry over to the next.
    EXPECT_FALSE(form().engine().Recurse());
    EXPECT_FALSE(form().engine().MoveFiles());
}

// New Archive names the file, then the Add Files dialog fills it; an existing file of the name is
// replaced, not added to.
TEST_F(AddTest, NewArchiveRunsAddOnTheEmptyArchive)
{
    const QString src = path(u"new-src"_s);
    writeFile(src + u"/one.txt"_s, "one");
    writeFile(src + u"/two.txt"_s, "two");
    const QString archive = makeArchive(u"made.zip"_s, {{u"OLD.TXT"_s, "old"}});
    newForm();
    m_dialogs.answerPick({archive});
    queueAdd({.folder = src, .names = {u"one.txt"_s, u"two.txt"_s}});
    form().ExplorerButton3Click();
    EXPECT_EQ(entries(archive), (QStringList{u"one.txt"_s, u"two.txt"_s}));
    EXPECT_EQ(entryData(archive, u"two.txt"_s), "two");
    EXPECT_EQ(form().engine().ZipFileName(), archive);
    EXPECT_FALSE(form().Busy());
}

TEST_F(AddTest, MoveFilesRemovesExactlyTheAddedSources)
{
    const QString src = path(u"src"_s);
    writeFile(src + u"/one.txt"_s, "1");
    writeFile(src + u"/two.txt"_s, "2");
    writeFile(src + u"/stay.txt"_s, "3");
    const QString archive = makeArchive(u"move.zip"_s, {{u"X.TXT"_s, "x"}});
    openArchive(archive);
    add({.folder = src, .names = {u"one.txt"_s, u"two.txt"_s}, .moveFiles = true});
    EXPECT_EQ(entries(archive), (QStringList{u"X.TXT"_s, u"one.txt"_s, u"two.txt"_s}));
    EXPECT_EQ(filesIn(src), QStringList{u"stay.txt"_s});
    EXPECT_FALSE(form().engine().MoveFiles());
}

// Span Disks and Clear Disks can be changed only for an archive on a removable drive.
TEST_F(AddTest, FloppyBoxesOnlyForRemovableDrives)
{
    const platform::Drives drives = removableDrives();
    writeFile(path(u"src/f.txt"_s), "f");
    for (const QString& folder : {u"usb"_s, u"fixed"_s}) {
        SCOPED_TRACE(folder.toStdString());
        const QString archive = path(folder + u"/disk.zip"_s);
        QFile::rename(makeArchive(u"disk.zip"_s, {{u"X.TXT"_s, "x"}}), archive);
        openArchive(archive);
        bool spanEnabled = true, clearEnabled = true;
        m_dialogs.driveDialog([&](QDialog& dialog) {
            spanEnabled = dialog.findChild<QCheckBox*>(u"SpanBox"_s)->isEnabled();
            clearEnabled = dialog.findChild<QCheckBox*>(u"ClearBox"_s)->isEnabled();
            return int(QDialog::Rejected);
        });
        operations::ExplorerButton4Click(form(), {.Drives = &drives});
        EXPECT_EQ(spanEnabled, folder == u"usb"_s);
        EXPECT_EQ(clearEnabled, folder == u"usb"_s);
        EXPECT_EQ(entries(archive), QStringList{u"X.TXT"_s}); // cancelled: nothing added
    }
}

// A full disk leaves the archive as it was, the sources where they were, the window idle.
TEST_F(AddTest, DiskFullLeavesTheArchiveAsItWas)
{
    const Tmpfs disk(path(u"small"_s), u"512k"_s);
    if (!disk.ready) GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString archive = disk.folder + u"/full.zip"_s;
    QFile::copy(makeArchive(u"full.zip"_s, {{u"X.TXT"_s, "x"}}), archive);
    const QByteArray before = readFile(archive);
    QByteArray noise(1 << 20, Qt::Uninitialized);
    quint32 seed = 7;
    for (char& byte : noise) {
        seed = seed * 1103515245 + 12345;
        byte = char(seed >> 24);
    }
    writeFile(path(u"src/noise.bin"_s), noise);
    openArchive(archive);
    add({.folder = path(u"src"_s), .names = {u"noise.bin"_s}, .moveFiles = true});
    EXPECT_EQ(m_dialogs.boxTexts().value(0), u"Disk full while adding."_s);
    EXPECT_EQ(readFile(archive), before);
    EXPECT_TRUE(QFileInfo::exists(path(u"src/noise.bin"_s)));
    EXPECT_FALSE(form().Busy());
    EXPECT_EQ(control<QProgressBar>("ProgressGa")->value(), 0);
}

// Abort while a 1 GB folder goes in: the gauge moved first, the archive is as it was, the window
// is idle and ready for the next command.
TEST_F(AddTest, AbortInTheMiddleLeavesTheArchiveAsItWas)
{
    const QString big = path(u"big"_s);
    QDir().mkpath(big);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 9));
    QStringList names;
    for (int file = 0; file < 8; ++file) {
        const QString name = u"part%1.bin"_s.arg(file);
        QFile out(big + u'/' + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (int i = 0; i < 128; ++i)
            out.write(block);
        names << name;
    }
    const QString archive = makeArchive(u"abort.zip"_s, {{u"X.TXT"_s, "x"}});
    const QByteArray before = readFile(archive);
    openArchive(archive);
    form().engine().setUseTempFile(true); // Abort is offered while it is on
    form().resize(760, 420);
    form().show();
    auto* gauge = control<QProgressBar>("ProgressGa");
    auto* abortButton = control<QToolButton>("AbortBtn");
    int highest = 0;
    bool clicked = false;
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        if (clicked || !form().Busy()) return;
        highest = std::max(highest, gauge->value());
        if (gauge->value() < 10 || !abortButton->isEnabled()) return;
        clicked = true;
        abortButton->click();
    });
    watcher.start();
    queueAdd({.folder = big, .names = names, .level = TCompressLevel::tclLeast});
    m_dialogs.answerBoxes({BoxAnswer::Ok});
    form().ExplorerButton4Click();
    watcher.stop();

    EXPECT_TRUE(clicked) << "the add ended before the gauge moved";
    EXPECT_GE(highest, 10);
    EXPECT_EQ(m_dialogs.boxTexts(),
              (QStringList{u"Are you sure you want to abort the current process?"_s,
                           u"The adding operation was aborted."_s}));
    EXPECT_EQ(readFile(archive), before);
    EXPECT_EQ(entries(archive), QStringList{u"X.TXT"_s});
    EXPECT_FALSE(form().Busy());
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(captions(), QStringList{u"X.TXT"_s});
    EXPECT_TRUE(control<QToolButton>("ExplorerButton4")->isEnabled());
}

// Help in the Add Files dialog opens its topic; the guide has the topics of adding.
TEST_F(AddTest, HelpOpensTheAddTopic)
{
    openArchive(makeArchive(u"help.zip"_s, {{u"X.TXT"_s, "x"}}));
    m_dialogs.driveDialog([](QDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        EXPECT_NE(buttons, nullptr);
        if (buttons) buttons->button(QDialogButtonBox::Help)->click();
        return int(QDialog::Rejected);
    });
    form().ExplorerButton4Click();
    ASSERT_NE(form().helpWindow(), nullptr);
    EXPECT_TRUE(form().helpWindow()->isVisible());
    EXPECT_EQ(operations::AddHelpTopic, u"hlp_Add"_s);
    QFile guide(QStringLiteral(WINTARN_SOURCE_DIR "/docs/help/index.html"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QByteArray text = guide.readAll();
    for (const char* topic : {"hlp_Add", "hlp_Drop", "hlp_AddByType"})
        EXPECT_TRUE(text.contains("id=\"" + QByteArray(topic) + '"')) << topic;
}
