#pragma once
// What the add tests share: running Add through its dialog, reading an archive back with the
// real peers, a drive table in which one test folder is a removable disk, and a small tmpfs.

#include "OperationsFixture.h"
#include "operations/TAddFilesDialog.h"

#include <QMap>
#include <optional>

struct AddRequest
{
    QString folder;
    QStringList names;
    operations::TCompressAction action = operations::TCompressAction::tcaAdd;
    operations::TCompressLevel level = operations::TCompressLevel::tclNormal;
    bool includePaths = false;
    bool moveFiles = false;
    bool recurse = false;
};

class AddFixture : public OperationsFixture
{
protected:
    AddFixture() { operations::TAddFilesDialog::forgetFolder(); }

    // File dates older and newer than those of the archives the tests make.
    const QDateTime Old = QDateTime(QDate(1999, 6, 1), QTime(12, 0));
    const QDateTime New = QDateTime(QDate(2020, 6, 1), QTime(12, 0));

    // Queues the person's answer to the Add Files dialog.
    void queueAdd(const AddRequest& request);
    // Runs Add with the request.
    void add(const AddRequest& request);

    // Stored names, sorted, as unzip lists them; checks the archive with unzip -t and 7zz t.
    QStringList entries(const QString& archive);
    // One entry's data as unzip gives it.
    QByteArray entryData(const QString& archive, const QString& name);
    // unzip -v's method column per stored name.
    QMap<QString, QString> methods(const QString& archive);

    // A tmpfs of this size mounted on a test folder while the object lives (root only).
    struct Tmpfs
    {
        Tmpfs(const QString& folder, const QString& size);
        ~Tmpfs();
        QString folder;
        bool ready = false;
    };
};
