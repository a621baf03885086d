#pragma once
// Finding a text in the text viewer's document.
//
// Letters are compared without regard to case unless MatchCase is set. With WholeWord a match
// must start where a word starts and must not be followed by a word character (the end of the
// text counts as a separator); word characters are A-Z, a-z and 0-9 only, so any other
// character, accented letters and '_' included, separates words.

#include <QString>
#include <QTextCursor>

class QTextDocument;

namespace viewers {

struct TextSearch
{
    QString Text;
    bool MatchCase = false;
    bool WholeWord = false;
    bool Up = false; // search towards the start of the text

    friend bool operator==(const TextSearch&, const TextSearch&) = default;
};

// The next match after the end of `from`'s selection (or before its start when searching up),
// as a cursor selecting it; a null cursor when there is none. Matches do not span lines.
QTextCursor FindText(const QTextDocument& document, const QTextCursor& from,
                     const TextSearch& search);

} // namespace viewers
