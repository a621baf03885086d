#pragma once
// Builds small zip archives for the tests with Info-ZIP zip: files with chosen contents, dates
// and compression, in the order given (the order the archive lists them), folder entries, and
// an archive comment.

#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

struct ArchiveFile
{
    QString name;       // stored name, '/' between folders; "DOCS/" makes a folder entry
    QByteArray content; // ignored for folder entries
    QString stamp = QStringLiteral("200001011200"); // modification time, touch -t format
    bool store = false;                             // stored without compression
};

class ArchiveMaker
{
public:
    // Files are staged under `workFolder` (made when missing).
    explicit ArchiveMaker(QString workFolder) : m_work(std::move(workFolder)) {}

    // Writes `archive` afresh; fails the current test when zip fails.
    void make(const QString& archive, const QList<ArchiveFile>& files,
              const QString& comment = QString()) const;

private:
    void runZip(const QStringList& arguments, const QByteArray& input = {}) const;

    QString m_work;
};

} // namespace testsupport
