#include "shell/DropFilesData.h"

#include "shell/FileListFormats.h"

namespace shell {

DropFilesData::DropFilesData(const QStringList& files, std::function<void()> onDropping)
    : m_files(files), m_onDropping(std::move(onDropping))
{
}

// One format only, so that no target is tempted to ask for another kind of data during the
// drag (which would make the files before the drop).
QStringList DropFilesData::formats() const
{
    return {UriListFormat};
}

bool DropFilesData::hasFormat(const QString& mimeType) const
{
    return mimeType == UriListFormat;
}

// Asked again while the files are being made (the extraction lets window messages run), it
// answers nothing rather than make them twice. The list is bytes: Qt hands a QList<QUrl> to
// another program as an empty list.
QVariant DropFilesData::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType != UriListFormat || m_making) return {};
    if (!m_dropped) {
        m_making = true;
        m_dropped = true;
        if (m_onDropping) m_onDropping();
        m_making = false;
    }
    return UriListBytes(m_files);
}

} // namespace shell
