/*
 * Stages each file under a work folder with its contents and date, then runs Info-ZIP zip once per
 * entry to add it to the archive, and once more to set a comment. runZip runs zip inside the work
 * folder, so the names given become the stored names. make wipes the stage and the old archive
 * first, so nothing from an earlier call reaches the new archive. A failing ASSERT inside runZip
 * only returns from runZip, while the failure still marks the test.
 */
#include "ArchiveMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace testsupport {

void ArchiveMaker::runZip(const QStringList& arguments, const QByteArray& input) const
{
    QProcess zip;
    // Running in the work folder makes zip store the relative name given on the command line, such
    // as DOCS/B.TXT, rather than a full path.
    zip.setWorkingDirectory(m_work);
    zip.start(QStringLiteral(ZIP_PROGRAM), arguments);
    ASSERT_TRUE(zip.waitForStarted()) << "zip does not start";
    if (!input.isEmpty()) zip.write(input);
    // Closing stdin gives zip end of input; with -z it reads the comment from stdin and would
    // otherwise wait until the 60-second timeout.
    zip.closeWriteChannel();
    ASSERT_TRUE(zip.waitForFinished(60000));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
}

void ArchiveMaker::make(const QString& archive, const QList<ArchiveFile>& files,
                        const QString& comment) const
{
    // The stage is emptied on every call, so files staged for an earlier archive cannot be picked
    // up.
    QDir(m_work).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(m_work));
    // zip adds to an existing archive, so the old file is removed to make the archive afresh.
    QFile::remove(archive);
    for (const ArchiveFile& file : files) {
        const QString path = m_work + u'/' + file.name;
        if (file.name.endsWith(u'/')) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.content);
        }
        // touch sets the staged file's modification time, which zip records as the entry's date;
        // it runs after writing because writing would reset it.
        QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-t"), file.stamp, path});
    }
    // One run per entry keeps the order given; -D leaves out the folders a file path implies.
    for (const ArchiveFile& file : files) {
        // -q silences zip's progress output; -X leaves out extra file attributes.
        QStringList arguments{QStringLiteral("-q"), QStringLiteral("-X")};
        if (!file.name.endsWith(u'/')) arguments << QStringLiteral("-D");
        if (file.store) arguments << QStringLiteral("-0");
        runZip(arguments << archive << file.name);
    }
    // -z sets the archive comment, which runZip feeds on stdin as UTF-8 bytes.
    if (!comment.isEmpty())
        runZip({QStringLiteral("-q"), QStringLiteral("-z"), archive}, comment.toUtf8());
}

} // namespace testsupport
