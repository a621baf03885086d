#pragma once
// The string order the explorer sorts by: the default locale's collation, case-sensitive (as
// the old desktop's lstrcmp: "a" < "A" < "Ä" < "b"). The C locale names no language, and
// its order of code values would put every accented or non-Latin letter after "z"; under it
// the language-neutral order of Unicode's collation (that of English) is used. Main thread
// only (one shared collator).

#include <QCollatorSortKey>
#include <QString>

namespace TextOrder {

// Negative, 0 or positive as a sorts before, with or after b.
int compare(const QString& a, const QString& b);
// A key whose compare() gives the same order, for sorting many texts.
QCollatorSortKey sortKey(const QString& text);

} // namespace TextOrder
