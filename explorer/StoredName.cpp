/*
 * Scans from the end, so the first separator found is the last one; "a/b/c" gives 3.
 */
#include "explorer/StoredName.h"

namespace StoredName {

qsizetype lastSeparator(const QString& name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (isSeparator(name[i])) return i;
    }
    return -1;
}

} // namespace StoredName
