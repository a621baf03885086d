/*
 * Formats the record's local date and time as texts for the listing.
 */
#include "explorer/WTFileRec.h"

#include <QLocale>

QString WTFileRec::DateText() const
{
    return QLocale().toString(DateTime.date(), QLocale::ShortFormat);
}

QString WTFileRec::TimeText() const
{
    return DateTime.toString(QStringLiteral("hh:mm"));
}
