#pragma once
// Readable GoogleTest failure messages for Qt texts and the dialog service's values.

#include "platform/Dialogs.h"

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(list[i], os);
    }
    *os << '}';
}

namespace platform {

void PrintTo(BoxKind kind, std::ostream* os);
void PrintTo(BoxButtons buttons, std::ostream* os);
void PrintTo(BoxAnswer answer, std::ostream* os);

} // namespace platform
