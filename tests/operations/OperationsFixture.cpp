/*
 * Helpers the operation tests share on top of the explorer window fixture. selectItems and
 * showFolder act on the file list and the folder tree by caption. The extract helpers queue a
 * scripted answer for the Extract Files dialog and then press the button that opens it, so the
 * answer is waiting when the dialog appears; answers to later questions queue behind it. The
 * static file and process helpers report problems through gtest assertions, and a fatal failure
 * returns only from the helper itself, not from the calling test.
 */
#include "OperationsFixture.h"

#include "explorer/FileListModel.h"
#include "explorer/FolderTreeModel.h"
#include "explorer/TDetailListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

// Clearing first makes the selection exactly these captions. Rows are looked up in the captions as
// currently shown, so the folder must already be on show. If a caption is missing, the helper
// stops there and rows selected before it stay selected.
void OperationsFixture::selectItems(const QStringList& captions)
{
    list().UnselectAll();
    const QStringList shown = ExplorerFixture::captions();
    for (const QString& caption : captions) {
        const int row = int(shown.indexOf(caption));
        ASSERT_GE(row, 0) << qPrintable(caption);
        list().selectRow(row);
    }
}

// Searches only below the archive node, by caption, and fails if the tree's model is not a
// FolderTreeModel.
void OperationsFixture::showFolder(const QString& caption)
{
    auto* model = qobject_cast<FolderTreeModel*>(tree().model());
    ASSERT_NE(model, nullptr);
    FolderNode* node = TExploreForm::FindChildNode(caption, model->archiveNode());
    ASSERT_NE(node, nullptr) << qPrintable(caption);
    form().selectNode(node);
}

// The driver returns the dialog result to use, so a test can cancel or inspect the dialog instead
// of accepting it.
void OperationsFixture::extractWith(const std::function<int(QDialog&)>& driver)
{
    m_dialogs.driveDialog(driver);
    form().ExplorerButton2Click();
}

void OperationsFixture::extract(const ExtractRequest& request)
{
    queueExtract(request);
    form().ExplorerButton2Click();
}

void OperationsFixture::queueExtract(const ExtractRequest& request)
{
    // The request is captured by value because the lambda runs later, when the dialog shows, after
    // this call has returned. In selected-only mode the mask field is left as the dialog had it.
    m_dialogs.driveDialog([request](QDialog& dialog) {
        auto* picked = dialog.findChild<QComboBox*>(QStringLiteral("Picked"));
        picked->setEditText(request.destination);
        if (request.selectedOnly)
            dialog.findChild<QRadioButton*>(QStringLiteral("SelBtn"))->click();
        else
            dialog.findChild<QLineEdit*>(QStringLiteral("MaskEdit"))->setText(request.mask);
        dialog.findChild<QCheckBox*>(QStringLiteral("DirBox"))->setChecked(request.usePaths);
        dialog.findChild<QCheckBox*>(QStringLiteral("OverwriteBox"))->setChecked(request.overwrite);
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"));
        // The test expects OK to be enabled once the fields are filled; a disabled button would
        // make the click do nothing.
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
        return int(QDialog::Accepted);
    });
}

// Channels are merged so that a failure message includes the program's error output. An empty
// working folder keeps the test's current folder. Three checks follow: the program finished within
// 120 s, it exited normally rather than crashing, and its exit code was 0.
void OperationsFixture::run(const QString& program, const QStringList& arguments,
                            const QString& workingFolder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(120000)) << qPrintable(program);
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << qPrintable(program + u' ' + arguments.join(u' ')) << "\n"
                                     << process.readAll().constData();
}

// Missing parent folders are created first. An invalid time leaves the modification time at the
// moment of writing.
void OperationsFixture::writeFile(const QString& path, const QByteArray& content,
                                  const QDateTime& modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(content);
    file.flush(); // a write after the time is set would move it
    if (modified.isValid()) file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QByteArray OperationsFixture::readFile(const QString& path)
{
    QFile file(path);
    // A marker instead of empty bytes, so a missing file does not compare equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden entries are included and paths are relative to the folder. For example, a folder holding
// sub/a.txt gives "sub/" and "sub/a.txt". Sorting makes the result independent of the order the
// iterator returns entries.
QStringList OperationsFixture::filesIn(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        it.next();
        const QString relative = base.relativeFilePath(it.filePath());
        names << (it.fileInfo().isDir() ? relative + u'/' : relative);
    }
    names.sort();
    return names;
}

using namespace Qt::StringLiterals;

// Builds a small device tree and a mount table under path("drives"). The mount table's second line
// mounts path("usb") with the same "8:17" that names the link to the sdb1 partition, whose disk is
// marked removable. The root line stands for the fixed disk holding path("fixed").
platform::Drives OperationsFixture::removableDrives()
{
    const QString root = path(u"drives"_s);
    auto link = [&](const QString& name, const QString& target) {
        QDir().mkpath(QFileInfo(root + u'/' + name).absolutePath());
        QFile::link(root + u'/' + target, root + u'/' + name);
    };
    writeFile(root + u"/sys/devices/usb/block/sdb/removable"_s, "1\n");
    writeFile(root + u"/sys/devices/usb/block/sdb/sdb1/partition"_s, "1\n");
    link(u"sys/dev/block/8:17"_s, u"sys/devices/usb/block/sdb/sdb1"_s);
    link(u"sys/class/block/sdb1"_s, u"sys/devices/usb/block/sdb/sdb1"_s);
    writeFile(root + u"/mountinfo"_s, "1 0 254:0 / / rw - ext4 /dev/vda rw\n"
                                      "20 1 8:17 / " +
                                          QFile::encodeName(path(u"usb"_s)) +
                                          " rw - vfat /dev/sdb1 rw\n");
    QDir().mkpath(path(u"usb"_s));
    QDir().mkpath(path(u"fixed"_s));
    return platform::Drives(root + u"/mountinfo"_s, root + u"/sys"_s);
}
