#include "explorer/FormatSize.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Fixed-point text rounded half away from zero.
QString fixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::round(value * scale) / scale, 'f', decimals);
}

} // namespace

QString FormatSize(const QString& Text, int Decimals)
{
    bool ok = false;
    double value = Text.trimmed().toDouble(&ok);
    if (!ok) {
        qsizetype blanks = 0;
        while (blanks < Text.size() && Text[blanks] == u' ')
            ++blanks;
        return Text.mid(blanks);
    }
    if (value < 0) return QString();
    // The old field width of 4 only ever added leading blanks, which are dropped.
    if (value <= 1024) return fixed(value, Decimals) + u"bytes"_s;
    value /= 1024;
    if (value < 1024) return fixed(value, Decimals) + u"KB"_s;
    value /= 1024;
    if (value < 1024) return fixed(value, Decimals) + u"MG"_s;
    value /= 1024;
    return fixed(value, 1) + u"GB"_s;
}

QString FormatSize(quint64 Size, int Decimals)
{
    return FormatSize(QString::number(Size), Decimals);
}
