#pragma once
// The data a drag out of the explorer offers: a list of files that do not exist yet. The
// target sees only the format while the pointer moves; the files are made (OnDropping) the first
// time it asks for the data, which it does once the user has dropped, and the list is handed
// over after that.

#include <QMimeData>
#include <QStringList>
#include <functional>

namespace shell {

class DropFilesData : public QMimeData
{
public:
    DropFilesData(const QStringList& files, std::function<void()> onDropping);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // OnDropping has run (the target asked for the files).
    bool dropped() const { return m_dropped; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QStringList m_files;
    std::function<void()> m_onDropping;
    mutable bool m_dropped = false;
    mutable bool m_making = false;
};

} // namespace shell
