// Copy, Move, Rename and Delete Archive through the window: the folder picker and the save
// dialog answered, files checked byte for byte, another file system (a tmpfs) for moves across
// file systems and a full disk, and the desktop's trash in the sandbox's data home.

#include "OperationsFixture.h"
#include "operations/ArchiveFileCopy.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;

namespace {

// Fixture for Copy, Move, Rename and Delete Archive: a two-entry archive, a driver for the folder
// picker, and an optional tmpfs that is unmounted when the test ends.
class ArchiveFileTest : public OperationsFixture
{
protected:
    ~ArchiveFileTest() override
    {
        // m_mount is set only after a successful mount, so only a tmpfs this test made is
        // unmounted.
        if (!m_mount.isEmpty()) QProcess::execute(u"umount"_s, {m_mount});
    }
    QString makeTwo(const QString& name = u"two.zip"_s)
    {
        return makeArchive(name, {{u"A.TXT"_s, "alpha"}, {u"B.TXT"_s, "beta"}});
    }
    // Answers the folder picker with this folder.
    void pickFolder(const QString& folder)
    {
        // The folder is captured by value because the handler runs later, when the operation opens
        // the picker. OK must be enabled for the typed folder before it is clicked.
        m_dialogs.driveDialog([folder](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(u"picked"_s)->setText(folder);
            auto* ok = dialog.findChild<QPushButton*>(u"BitBtn1"_s);
            EXPECT_TRUE(ok->isEnabled());
            ok->click();
            return int(QDialog::Accepted);
        });
    }
    // A small tmpfs (another file system) inside the test folder; empty when it cannot be made.
    QString mountTmpfs(const QString& size)
    {
        const QString point = path(u"tmpfs"_s);
        QDir().mkpath(point);
        // Mounting can fail, for example without the needed rights; the callers then skip their
        // test.
        if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size="_s + size,
                                           u"tmpfs"_s, point}) != 0)
            return QString();
        m_mount = point;
        return point;
    }

private:
    QString m_mount;
};

} // namespace

TEST_F(ArchiveFileTest, CopyAndMoveShowTheArchiveInItsNewFolder)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        // Made again on each pass, because the move pass removes the source.
        const QString archive = makeTwo();
        const QByteArray bytes = readFile(archive);
        const QString folder = path(move ? u"moved"_s : u"copied"_s);
        QDir().mkpath(folder);
        openArchive(archive);
        pickFolder(folder);
        move ? form().MoveArchive1Click() : form().CopyArchive1Click();
        // The last dialog recorded is the folder picker; its class and title are checked as they
        // stand.
        EXPECT_EQ(m_dialogs.dialogs().last().className, u"TPickDir"_s);
        EXPECT_EQ(m_dialogs.dialogs().last().title, u"Browes for folder"_s);
        EXPECT_EQ(readFile(folder + u"/two.zip"_s), bytes);
        EXPECT_EQ(QFileInfo::exists(archive), !move);
        // Whether copied or moved, the window then shows the archive at its new place.
        EXPECT_EQ(form().engine().ZipFileName(), folder + u"/two.zip"_s);
        EXPECT_EQ(captions(), (QStringList{u"A.TXT"_s, u"B.TXT"_s}));
        EXPECT_FALSE(form().Busy());
    }
}

// Its own folder, or the same file reached through a link: nothing happens, and the archive
// keeps every byte (copying a file onto itself would have emptied it).
TEST_F(ArchiveFileTest, CopyOntoItselfDoesNothing)
{
    const QString archive = makeTwo();
    const QByteArray bytes = readFile(archive);
    // The link points at the test folder, so all three targets below reach the archive's own
    // folder. The third does so only when the link is followed: read lexically, link/.. cleans
    // away to the test folder, and the path names a folder inside it.
    ASSERT_TRUE(QFile::link(folder(), path(u"link"_s)));
    for (const QString& target :
         {folder(), path(u"link"_s), path(u"link/../"_s + QFileInfo(folder()).fileName())}) {
        SCOPED_TRACE(target.toStdString());
        for (const bool move : {false, true}) {
            openArchive(archive);
            m_dialogs = {};
            pickFolder(target);
            move ? form().MoveArchive1Click() : form().CopyArchive1Click();
            // No question and no error: the operation ends before touching the file.
            EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
            EXPECT_EQ(readFile(archive), bytes);
            EXPECT_EQ(form().engine().ZipFileName(), archive);
            EXPECT_FALSE(form().Busy());
        }
    }
}

TEST_F(ArchiveFileTest, AnExistingTargetIsReplacedOnlyOnYesAndShownEitherWay)
{
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        SCOPED_TRACE(int(answer));
        const QString archive = makeTwo();
        const QString target = path(u"other/two.zip"_s);
        const QDateTime stamp(QDate(2021, 3, 4), QTime(5, 6));
        const QString existing = makeArchive(
            u"existing.zip"_s, {{u"OTHER.TXT"_s, QByteArray(20000, 'o'), u"200001011200"_s, true}});
        QDir().mkpath(path(u"other"_s));
        // Removes the file left by the previous pass, so the rename below can succeed.
        QFile::remove(target);
        QFile::rename(existing, target);
        {
            // The file is opened only to set its modification time, and the scope closes it before
            // its size is read.
            QFile file(target);
            file.open(QIODevice::ReadWrite);
            file.setFileTime(stamp, QFileDevice::FileModificationTime);
        }
        // Formatted with QLocale, as the size appears in the question.
        const QString size = QLocale().toString(QFileInfo(target).size());
        openArchive(archive);
        m_dialogs = {};
        pickFolder(path(u"other"_s));
        m_dialogs.answerBoxes({answer});
        form().CopyArchive1Click();
        EXPECT_EQ(m_dialogs.boxTexts(),
                  QStringList{u"File "_s + target.toUpper() +
                              u" already exists.\n\nWould you like to replace existing file\n"
                              "   Date 3/4/21 Time 5:06 AM     Size "_s +
                              size + u" bytes\n"_s});
        EXPECT_EQ(readFile(target) == readFile(archive), answer == BoxAnswer::Yes);
        // Either way the window shows the target: two.zip's two entries on Yes, the existing
        // archive's single entry on No.
        EXPECT_EQ(captions().size(), answer == BoxAnswer::Yes ? 2 : 1);
        EXPECT_EQ(form().engine().ZipFileName(), target);
        EXPECT_FALSE(form().Busy());
    }
}

TEST_F(ArchiveFileTest, MoveAcrossFileSystemsAndAFullDisk)
{
    const QString other = mountTmpfs(u"256k"_s);
    if (other.isEmpty()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString archive = makeTwo();
    const QByteArray bytes = readFile(archive);
    openArchive(archive);
    pickFolder(other);
    form().MoveArchive1Click();
    EXPECT_EQ(readFile(other + u"/two.zip"_s), bytes);
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(form().engine().ZipFileName(), other + u"/two.zip"_s);

    // Too large for the disk: an error, the old target as it was, no partial file, not busy.
    const QString big = path(u"big/two.zip"_s);
    QDir().mkpath(path(u"big"_s));
    QProcess random;
    // 400000 random bytes cannot be compressed, and zip -0 stores them, so the archive is larger
    // than the 256k tmpfs.
    random.start(u"head"_s, {u"-c"_s, u"400000"_s, u"/dev/urandom"_s});
    random.waitForFinished();
    writeFile(path(u"big/data.bin"_s), random.readAllStandardOutput());
    run(u"zip"_s, {u"-jq0"_s, big, path(u"big/data.bin"_s)});
    openArchive(big);
    m_dialogs = {};
    pickFolder(other);
    // Yes answers the question about replacing the two.zip already moved there.
    m_dialogs.answerBoxes({BoxAnswer::Yes});
    form().CopyArchive1Click();
    ASSERT_EQ(m_dialogs.boxTexts().size(), 2);
    EXPECT_EQ(m_dialogs.boxTexts().last(),
              u"Could not copy "_s + big + u" to "_s + other + u"/two.zip"_s);
    // Although replacing was allowed, the failed copy leaves the old target as it was, with no
    // other file beside it.
    EXPECT_EQ(readFile(other + u"/two.zip"_s), bytes);
    EXPECT_EQ(filesIn(other), QStringList{u"two.zip"_s});
    EXPECT_EQ(form().engine().ZipFileName(), big);
    EXPECT_FALSE(form().Busy());
}

TEST_F(ArchiveFileTest, CopyErrorsNameTheFiles)
{
    const QString archive = makeTwo();
    // Each failure names the files: a missing source cannot be opened, a missing folder means the
    // target cannot be created, and a folder as source cannot be copied.
    EXPECT_EQ(operations::CopyArchiveFile(path(u"none.zip"_s), path(u"t.zip"_s)),
              u"Could not open "_s + path(u"none.zip"_s));
    EXPECT_EQ(operations::CopyArchiveFile(archive, path(u"no/such/t.zip"_s)),
              u"Could not create "_s + path(u"no/such/t.zip"_s));
    EXPECT_EQ(operations::CopyArchiveFile(folder(), path(u"t.zip"_s)),
              u"Could not copy "_s + folder() + u" to "_s + path(u"t.zip"_s));
    // t.zip* with Hidden also catches a leftover partial or hidden copy.
    EXPECT_TRUE(QDir(folder()).entryList({u"t.zip*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ArchiveFileTest, RenameMovesTheFileAndRefusesTheSameName)
{
    const QString archive = makeTwo();
    const QByteArray bytes = readFile(archive);
    struct Case
    {
        const char* name;
        QString chosen;
        QStringList boxes;
        QString shown;
    };
    const QString renamed = path(u"sub/renamed.zip"_s);
    QDir().mkpath(path(u"sub"_s));
    // The order matters: only the last case moves the archive, so the earlier ones still open it
    // at its first place. Upper case and a path through .. both count as the same name, and the
    // .zip suffix is added to a bare name.
    const Case cases[] = {
        {"other case",
         path(u"TWO.ZIP"_s),
         {u"Can not rename archive to the same name."_s},
         archive},
        {"same file through ..",
         path(u"sub/../two.zip"_s),
         {u"Can not rename archive to the same name."_s},
         archive},
        {"missing folder", path(u"none/x.zip"_s), {u"Could not rename archive."_s}, archive},
        {"another folder", path(u"sub/renamed"_s), {}, renamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openArchive(archive);
        m_dialogs = {};
        m_dialogs.answerPick({c.chosen});
        form().RenameArchive1Click();
        EXPECT_EQ(m_dialogs.picks().first().title, u"Rename Archive"_s);
        EXPECT_EQ(m_dialogs.picks().first().startPath, archive);
        EXPECT_EQ(m_dialogs.boxTexts(), c.boxes);
        EXPECT_EQ(form().engine().ZipFileName(), c.shown);
        EXPECT_EQ(readFile(c.shown), bytes);
        // Every case, refused or done, still lists both entries.
        EXPECT_EQ(captions().size(), 2);
        EXPECT_FALSE(form().Busy());
    }
    EXPECT_FALSE(QFileInfo::exists(archive));
}

TEST_F(ArchiveFileTest, DeleteArchiveMovesItToTheTrash)
{
    // The space tests the percent-encoding of the Path line in the trash info file.
    const QString archive = makeTwo(u"my archive.zip"_s);
    openArchive(archive);
    m_dialogs.answerBoxes({BoxAnswer::Yes});
    form().DeleteZipfile1Click();
    EXPECT_EQ(
        m_dialogs.boxTexts(),
        QStringList{u"Are you sure you want to delete the archive file\n\""_s + archive + u'"'});
    EXPECT_FALSE(QFileInfo::exists(archive));
    const QString trash = path(u"data/Trash"_s);
    EXPECT_TRUE(QFileInfo::exists(trash + u"/files/my archive.zip"_s));
    const QString info = QString::fromUtf8(readFile(trash + u"/info/my archive.zip.trashinfo"_s));
    EXPECT_TRUE(info.startsWith(u"[Trash Info]\n"_s)) << info.toStdString();
    const QRegularExpressionMatch where =
        QRegularExpression(u"^Path=(.*)$"_s, QRegularExpression::MultilineOption).match(info);
    // The Path value is percent-encoded; decoded, it must be the archive's full path.
    EXPECT_EQ(QUrl::fromPercentEncoding(where.captured(1).toUtf8()), archive);
    // DeletionDate is a local date and time with no time zone.
    EXPECT_TRUE(info.contains(
        QRegularExpression(u"^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"_s,
                           QRegularExpression::MultilineOption)));
    EXPECT_TRUE(form().engine().ZipFileName().isEmpty());
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_FALSE(form().Busy());
}

// On another file system the archive goes to that file system's own trash, never copied.
TEST_F(ArchiveFileTest, DeleteArchiveOnAnotherFileSystemUsesItsTopFolderTrash)
{
    const QString other = mountTmpfs(u"1m"_s);
    if (other.isEmpty()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString archive = other + u"/two.zip"_s;
    QFile::copy(makeTwo(), archive);
    openArchive(archive);
    m_dialogs.answerBoxes({BoxAnswer::Yes});
    form().DeleteZipfile1Click();
    EXPECT_FALSE(QFileInfo::exists(archive));
    // The trash at the top of that file system is named .Trash- followed by the user's numeric id.
    const QString trash = other + u"/.Trash-"_s + QString::number(::getuid());
    EXPECT_TRUE(QFileInfo::exists(trash + u"/files/two.zip"_s));
    EXPECT_TRUE(readFile(trash + u"/info/two.zip.trashinfo"_s).startsWith("[Trash Info]\nPath="));
    // The archive does not reach the trash in the data home.
    EXPECT_FALSE(QFileInfo::exists(path(u"data/Trash/files/two.zip"_s)));
}
