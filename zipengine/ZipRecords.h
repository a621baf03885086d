#pragma once
// The option types and event records of the engine component. Event handlers receive these;
// texts are already decoded from the libraries' UTF-8.

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <cstdint>

// Compression level of an add, 0 (store) to 9.
using TZipCompressionLevel = int;

enum TZipOverwrite { zowAsk, zowNever, zowAlways };

// An entry's DOS attributes, in the bit order the libraries report them.
enum TZipAttribute {
    zaReadOnly = 0x01,
    zaHidden = 0x02,
    zaSysFile = 0x04,
    zaVolumeID = 0x08,
    zaDirectory = 0x10,
    zaArchive = 0x20,
};
Q_DECLARE_FLAGS(TZipAttributes, TZipAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(TZipAttributes)

struct TZipFileStats
{
    QString FileName; // the stored path as the library gives it, '/' between folders
    quint64 Size = 0; // uncompressed bytes
    quint64 CompressedSize = 0;
    quint64 Processed = 0; // bytes of the current entry done so far
    TZipAttributes Attributes;
    // Local time. Taken from the entry's exact modification time when the library knows it;
    // otherwise from the DOS fields (two-second steps, no time zone).
    QDateTime DateTime;
    qint32 Spare1 = 0;
    quint8 Ratio = 0;    // space saved, percent
    quint8 Progress = 0; // percent of the current entry done, 0..100
    quint8 SpareByte = 0;
    bool SpareFlag = false;
    QString Comment; // at most 255 characters
};

// Skip reasons, as TZipSkipping::Reason.
enum TZipSkipReason : quint8 {
    zsrNotFound = 0,
    zsrUnknownCompression = 1,
    zsrBadCrc = 2,
    zsrUpToDate = 3,
    zsrCannotOpen = 4,
    zsrPassword = 5,
    zsrCorrupted = 6,
};

struct TZipSkipping
{
    QString FileName;
    quint8 Reason = zsrNotFound;
};

// An extracted file already exists. The handler sets Replace (1 replace, 0 leave it) or gives
// a NewName to extract under (cut to 255 bytes of UTF-8).
struct TZipReplace
{
    QString FileName;
    QString NewName;
    quint8 Replace = 0;
};

// Password query actions, as TZipPwdQuery::Action.
enum TZipPwdAction : quint8 { zpaSkip = 0, zpaSkipAll = 1, zpaTry = 2 };

// An encrypted entry needs a password. Password is cut to 80 bytes of UTF-8 when handed on.
struct TZipPwdQuery
{
    QString FileName;
    QString Password;
    quint8 Action = zpaSkip;
};

// The library asks for an entry comment; it is cut to 255 bytes of UTF-8 when handed on.
struct TZipFileComment
{
    QString FileName;
    QString Comment;
};
