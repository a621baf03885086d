/*
 * Runs the private work-folder helpers against real files in a temporary directory. The helpers
 * clear a folder's plain files, make and empty work folders, and remove the private tree. Each
 * test builds its layout with writeFile and links, calls a helper, then lists what is left. Holder
 * keeps a file open in a child process, which shows which entries must survive while in use.
 */
#include "platform/PrivateFolders.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// When WINTARN_TEST_TMP is set, the temporary folders go below it, and it is made first. Otherwise
// they go below the system temp path. QTemporaryDir fills in the XXXXXX tail.
QString temporaryTemplate()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + u"/private-XXXXXX"_s;
    QDir().mkpath(base);
    return base + u"/private-XXXXXX"_s;
}

// Parent folders are made first, so a nested name like "sub/inner.txt" is written in one call. The
// ASSERT returns from this helper only, not from the calling test.
void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are included and the list is sorted by name, so comparisons
    // against fixed lists are stable.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A program that keeps a file open until it is killed, the way a viewer holds its document.
class Holder
{
public:
    explicit Holder(const QString& file)
    {
        // The shell opens the file on descriptor 3, prints "ready", then replaces itself with
        // sleep, so the same process keeps the file open. The file path is passed as $0.
        m_process.start(u"sh"_s, {u"-c"_s, u"exec 3<\"$0\"; echo ready; exec sleep 60"_s, file});
        // Waiting for "ready", up to ten seconds, means the file is already held when the
        // constructor returns.
        m_process.waitForReadyRead(10000);
    }
    ~Holder()
    {
        // Killing the child and waiting for it releases the file before the next assertion looks
        // at the folder.
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

class PrivateFoldersTest : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QTemporaryDir m_dir{temporaryTemplate()};
};

TEST_F(PrivateFoldersTest, ClearFolderFilesDeletesOnlyPlainFilesNotInUse)
{
    const QString folder = path(u"work"_s);
    for (const QString& name : {u"a.txt"_s, u".hidden"_s, u"sub/inner.txt"_s, u"held.txt"_s})
        writeFile(folder + u'/' + name);
    writeFile(path(u"outside.txt"_s));
    QFile::link(path(u"outside.txt"_s), folder + u"/link"_s);
    QFile::link(path(u"gone"_s), folder + u"/dangling"_s);

    {
        const Holder holder(folder + u"/held.txt"_s);
        platform::ClearFolderFiles(folder);
        // With held.txt open, the plain files, the hidden file and both links are gone. held.txt
        // and the subfolder stay, and the subfolder is not entered.
        EXPECT_EQ(entries(folder), (QStringList{u"held.txt"_s, u"sub"_s}));
    }
    EXPECT_EQ(entries(folder + u"/sub"_s), QStringList{u"inner.txt"_s});
    EXPECT_TRUE(QFileInfo::exists(path(u"outside.txt"_s))) << "a link's target is not touched";

    // With the holder gone, a second pass removes held.txt as well.
    platform::ClearFolderFiles(folder);
    EXPECT_EQ(entries(folder), QStringList{u"sub"_s});
    platform::ClearFolderFiles(path(u"outside.txt"_s)); // not a folder: nothing happens
    EXPECT_TRUE(QFileInfo::exists(path(u"outside.txt"_s)));
}

TEST_F(PrivateFoldersTest, WorkFoldersAreMadeAndEmptiedBeforeUse)
{
    const QString temp = path(u"run"_s);
    const QString scan = platform::ScanFolder(temp);
    EXPECT_EQ(scan, temp + u"/Scan"_s);
    EXPECT_EQ(platform::SetupFolder(temp), temp + u"/setup"_s);

    ASSERT_TRUE(platform::PrepareWorkFolder(temp, scan)); // the private folder is made too
    writeFile(scan + u"/old.bin"_s);
    ASSERT_TRUE(platform::PrepareWorkFolder(temp, scan));
    EXPECT_TRUE(entries(scan).isEmpty());
    // The run folder must not be readable by group or others.
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(PrivateFoldersTest, CleanUpRemovesAllButTheFolderOfAFileInUse)
{
    const QString temp = path(u"run"_s);
    for (const QString& work : {platform::ScanFolder(temp), platform::SetupFolder(temp)}) {
        ASSERT_TRUE(platform::PrepareWorkFolder(temp, work));
        writeFile(work + u"/file.txt"_s);
    }
    writeFile(temp + u"/viewed.txt"_s);
    {
        const Holder holder(platform::ScanFolder(temp) + u"/file.txt"_s);
        platform::RemovePrivateFolders(temp);
        // Only the folder holding the open file survives. The setup folder and the loose
        // viewed.txt are removed.
        EXPECT_EQ(entries(temp), QStringList{u"Scan"_s});
        EXPECT_EQ(entries(platform::ScanFolder(temp)), QStringList{u"file.txt"_s});
    }
    platform::RemovePrivateFolders(temp);
    // With nothing held, the whole run folder goes.
    EXPECT_FALSE(QFileInfo::exists(temp));
}

} // namespace
