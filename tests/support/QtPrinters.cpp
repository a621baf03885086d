/*
 * Prints each dialog enum as its enumerator's name by indexing a table with the value, so each
 * table's order must match its enum's values.
 */
#include "QtPrinters.h"

namespace platform {

void PrintTo(BoxKind kind, std::ostream* os)
{
    // For example, a kind whose value is 2 prints "Error".
    static const char* const names[] = {"Information", "Warning", "Error", "Confirmation", "Plain"};
    *os << names[static_cast<int>(kind)];
}

void PrintTo(BoxButtons buttons, std::ostream* os)
{
    static const char* const names[] = {"Ok", "OkCancel", "YesNo", "YesNoCancel"};
    *os << names[static_cast<int>(buttons)];
}

void PrintTo(BoxAnswer answer, std::ostream* os)
{
    static const char* const names[] = {"Ok", "Cancel", "Yes", "No"};
    *os << names[static_cast<int>(answer)];
}

} // namespace platform
