/*
 * One shared collator serves both compare() and sortKey(), so keys and direct comparisons give the
 * same order; it is rebuilt whenever the default locale differs from the one it was built for.
 */
#include "platform/TextOrder.h"

#include <QCollator>
#include <QLocale>

namespace TextOrder {
namespace {

// Made again when the default locale has changed since.
QCollator& collator()
{
    static QLocale locale;
    static QCollator instance{locale};
    static bool configured = false;
    // The first call always builds it, since `configured` starts false; later calls rebuild only
    // after QLocale::setDefault changed the locale.
    if (!configured || locale != QLocale()) {
        locale = QLocale();
        const bool neutral = locale.language() == QLocale::C;
        instance = QCollator{neutral ? QLocale(QLocale::English, QLocale::UnitedStates) : locale};
        instance.setCaseSensitivity(Qt::CaseSensitive);
        instance.setNumericMode(false);
        configured = true;
    }
    return instance;
}

} // namespace

int compare(const QString& a, const QString& b)
{
    return collator().compare(a, b);
}

QCollatorSortKey sortKey(const QString& text)
{
    return collator().sortKey(text);
}

} // namespace TextOrder
