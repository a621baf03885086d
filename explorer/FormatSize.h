#pragma once
// Sizes as the status bar writes them: "1024bytes", "2KB", "1MG", "1.5GB".

#include <QString>
#include <QtGlobal>

// Text read as a number: up to 1024 gives bytes, then KB, "MG" and GB (the last always with one
// decimal). Not a number: the text without leading blanks; negative: empty.
QString FormatSize(const QString& Text, int Decimals);
QString FormatSize(quint64 Size, int Decimals);
