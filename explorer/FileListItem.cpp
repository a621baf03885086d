/*
 * Produces a row's detail texts and icon from the stored entry the row points at. detail maps each
 * slot to the entry's formatted or raw data, details collects all eight, and iconIndex caches the
 * system icon look-up.
 */
#include "explorer/FileListItem.h"

#include "explorer/TWTFileItem.h"
#include "platform/SystemIcons.h"

#include <QLocale>

namespace {

// Sizes are written with the system's thousands separator and no decimals, in full however
// large they are.
QString groupedNumber(quint64 value)
{
    // Grouping follows the default QLocale, so 1234567 shows as "1,234,567" under an English
    // locale.
    return QLocale().toString(static_cast<qulonglong>(value));
}

} // namespace

QString FileListItem::detail(int index) const
{
    // A folder item has no entry, so every slot is empty for it.
    if (file == nullptr) return QString();
    switch (index) {
    case dtSize:
        return groupedNumber(file->Size());
    case dtType:
        return typeName;
    case dtPacked:
        return groupedNumber(file->Packed());
    case dtRatio:
        return file->Data(TWTFileItem::diRatio) + u'%';
    case dtModified:
        return file->Data(TWTFileItem::diDate);
    case dtFullName:
        return file->FileName();
    case dtRawSize:
        return file->Data(TWTFileItem::diSize);
    case dtRawPacked:
        return file->Data(TWTFileItem::diPacked);
    default:
        return QString();
    }
}

int FileListItem::iconIndex() const
{
    if (m_iconIndex < 0) {
        // A file is matched by its stored name as a normal file, a folder by its caption as a
        // directory; -1 means not looked up yet.
        m_iconIndex =
            file != nullptr
                ? SystemIcons::SysIconIndex(file->FileName(), SystemIcons::FileAttributeNormal,
                                            false)
                : SystemIcons::SysIconIndex(caption, SystemIcons::FileAttributeDirectory, false);
    }
    return m_iconIndex;
}

QStringList FileListItem::details() const
{
    QStringList texts;
    if (file == nullptr) return texts;
    texts.reserve(DetailCount);
    for (int i = 0; i < DetailCount; ++i)
        texts << detail(i);
    return texts;
}
