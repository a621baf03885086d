#pragma once
// What the listing knows of one stored file entry, as the contents model keeps it.
//
// The record holds the values themselves and makes its texts when asked: an archive of 100,000
// entries is listed without formatting a date 100,000 times, and only the entries of the folder
// on show ever have their texts made.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

struct WTFileRec
{
    QString FileName; // the stored name with its folder path, exactly as the engine reports it
    quint64 Size = 0;
    quint64 Packed = 0;
    QDateTime DateTime; // local time
    quint8 Ratio = 0;   // space saved, percent (0..100)

    // Decimal texts of the sizes and the ratio (no "%").
    QString SizeText() const { return QString::number(Size); }
    QString PackedText() const { return QString::number(Packed); }
    QString RatioText() const { return QString::number(Ratio); }
    // The date in the system's short date format, date only.
    QString DateText() const;
    // The time as "hh:mm" (24-hour).
    QString TimeText() const;
};
