/*
 * Builds a regular expression from the search settings and lets QTextDocument find the next match
 * from a cursor. A null cursor starts from the document's start, or from its end when searching
 * up.
 */
#include "viewers/TextSearch.h"

#include <QRegularExpression>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace viewers {

QTextCursor FindText(const QTextDocument& document, const QTextCursor& from,
                     const TextSearch& search)
{
    if (search.Text.isEmpty()) return {};
    // Escaping makes the text literal, so "a.b" matches only "a.b" and not "axb".
    QString pattern = QRegularExpression::escape(search.Text);
    // Lookarounds require that no ASCII letter or digit touches the match on either side. For
    // example, "cat" matches in "cat_x" but not in "cats".
    if (search.WholeWord) pattern = u"(?<![A-Za-z0-9])"_s + pattern + u"(?![A-Za-z0-9])"_s;
    QRegularExpression expression(pattern, search.MatchCase
                                               ? QRegularExpression::NoPatternOption
                                               : QRegularExpression::CaseInsensitiveOption);
    QTextDocument::FindFlags flags;
    if (search.MatchCase) flags |= QTextDocument::FindCaseSensitively;
    if (search.Up) flags |= QTextDocument::FindBackward;
    QTextCursor start = from;
    // With no starting cursor, a downward search starts at the beginning and an upward one at the
    // end, so the whole text is searched.
    if (start.isNull()) {
        start = QTextCursor(const_cast<QTextDocument*>(&document));
        if (search.Up) start.movePosition(QTextCursor::End);
    }
    return document.find(expression, start, flags);
}

} // namespace viewers
