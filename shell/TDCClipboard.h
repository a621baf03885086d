#pragma once
// The explorer's side of the desktop clipboard for lists of files: it places the paths of
// extracted files there, copied or cut, in the formats file managers paste from, and reads
// back the files another program (or a file manager) put there.

#include <QStringList>

namespace shell {

class TDCClipboard
{
public:
    // When false, nothing is placed, no file is counted and no list is given.
    bool Enabled = true;

    // Replaces the clipboard's content by the list (nothing for an empty list). `cut` asks the
    // program that pastes to move the files rather than copy them.
    void PutFiles(const QStringList& List, bool cut = false) const;
    // The number of files the clipboard holds (0 for text, pictures or nothing).
    int FileCount() const;
    // The clipboard's files, full paths in the order it gives them; empty when it holds none.
    QStringList GetFiles() const;
};

} // namespace shell
