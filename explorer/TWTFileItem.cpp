/*
 * Derives an entry's display texts from its stored record: the bare name through StoredName, and
 * one formatted text per DataIndex value.
 */
#include "explorer/TWTFileItem.h"

#include "explorer/StoredName.h"

QString TWTFileItem::Name() const
{
    return StoredName::namePart(m_rec.FileName);
}

QString TWTFileItem::Data(int index) const
{
    switch (index) {
    case diSize:
        return m_rec.SizeText();
    case diPacked:
        return m_rec.PackedText();
    case diRatio:
        return m_rec.RatioText();
    case diDate:
        return m_rec.DateText();
    case diTime:
        return m_rec.TimeText();
    default:
        return QString();
    }
}
