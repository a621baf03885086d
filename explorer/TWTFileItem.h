#pragma once
// One stored file entry of the open archive, owned by the folder list it is filed in.

#include "explorer/WTFileRec.h"

#include <QString>

class TWTFileItem
{
public:
    // The order of the item's data texts.
    enum DataIndex { diSize, diPacked, diRatio, diDate, diTime, DataCount };

    explicit TWTFileItem(WTFileRec rec) : m_rec(std::move(rec)) {}

    // The stored name with its folder path.
    const QString& FileName() const { return m_rec.FileName; }
    // The name without its folder: the text after the last separator ('/' or '\').
    QString Name() const;

    // Data text `index` (DataIndex order); empty for an index out of range.
    QString Data(int index) const;

    quint64 Size() const { return m_rec.Size; }
    quint64 Packed() const { return m_rec.Packed; }
    quint8 Ratio() const { return m_rec.Ratio; }
    const QDateTime& DateTime() const { return m_rec.DateTime; }
    const WTFileRec& Record() const { return m_rec; }

private:
    WTFileRec m_rec;
};
