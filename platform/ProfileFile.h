#pragma once
// Initialisation ("profile") files: [sections] of key=value lines, read and written one key at a
// time the way the old private profile routines did. Used for win.ini, the installer's setup.inf
// and its removal log unwizard.inf.
//
// Reading: section and key names are compared without case (Unicode case folding), the first
// matching section and the first matching key in it count; a value loses the blanks around it and
// one pair of matching quotes ('...' or "...") enclosing all of it, and is cut at
// kMaxValueLength characters. Lines before the first section, lines starting with ';' and lines
// without '=' are not entries. A missing file, section or key gives the caller's default; a key
// present with an empty value gives the empty text.
//
// Writing changes one line and keeps every other byte of the file: an existing key's line keeps
// its name and the text up to its value, a new key goes after the last non-blank line of its
// section, a new section with its key goes at the end of the file. New lines use the file's line
// ends (CRLF or LF; LF for a new file) and a UTF-8 byte order mark is kept. The file is replaced
// atomically and its folder created when missing. Names or values with line breaks, a key with
// '=' or one starting with '[' or ';', a section with ']' and empty names are refused, since they
// would write lines that read back as something else.
//
// Files are UTF-8. Lines that are not valid UTF-8 still come through a write unchanged.

#include <QString>
#include <QStringList>

namespace platform {

class ProfileFile
{
public:
    static constexpr qsizetype kMaxValueLength = 1023;

    static QString readString(const QString& path, const QString& section, const QString& key,
                              const QString& defaultValue = QString());
    // False when the arguments are refused (see above) or the file cannot be read or replaced;
    // the file is then unchanged.
    static bool writeString(const QString& path, const QString& section, const QString& key,
                            const QString& value);

    // Key names of the section in file order, each once (as first written); empty when the file
    // or section is missing.
    static QStringList sectionKeys(const QString& path, const QString& section);
    // Section names in file order, each once.
    static QStringList sectionNames(const QString& path);
};

} // namespace platform
