/*
 * Appends records to the folder's item vector, constructing each in place.
 */
#include "explorer/TWTFilelist.h"

TWTFileItem& TWTFilelist::Add(WTFileRec rec)
{
    return m_items.emplace_back(std::move(rec));
}
