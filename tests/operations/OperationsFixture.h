#pragma once
// The explorer's window in its sandbox (ExplorerFixture), with what the operation tests share:
// selecting list items by caption, running a program, reading files back, and driving the
// Extract Files dialog.

#include "ExplorerFixture.h"
#include "platform/Drives.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <functional>

class QDialog;

struct ExtractRequest
{
    QString destination;
    QString mask = QStringLiteral("*.*");
    bool selectedOnly = false;
    bool usePaths = false;
    bool overwrite = false;
};

class OperationsFixture : public ExplorerFixture
{
protected:
    // A drive table in which path("usb") lies on a partition of a removable disk and
    // path("fixed") on the fixed root disk; both folders exist.
    platform::Drives removableDrives();
    // Selects exactly the file list's items with these captions (in the folder on show).
    void selectItems(const QStringList& captions);
    // Shows the folder with this caption below the archive node.
    void showFolder(const QString& caption);

    // Runs Extract, answering its dialog with the request (or leaving it to the driver).
    void extract(const ExtractRequest& request);
    // Only queues the answer to the Extract dialog (questions during the run queue after it).
    void queueExtract(const ExtractRequest& request);
    void extractWith(const std::function<int(QDialog&)>& driver);

    // Runs a program to its end and fails the test when it does not exit with 0.
    static void run(const QString& program, const QStringList& arguments,
                    const QString& workingFolder = QString());
    // Writes a file (folders made) with a modification time.
    static void writeFile(const QString& path, const QByteArray& content,
                          const QDateTime& modified = QDateTime());
    static QByteArray readFile(const QString& path);
    // Files below a folder, relative, sorted; folders end in '/'.
    static QStringList filesIn(const QString& folder);

    static QString sevenZip() { return QStringLiteral(SEVENZIP_PROGRAM); }
};
