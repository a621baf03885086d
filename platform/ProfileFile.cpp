/*
 * Reads and edits INI-style files by parsing the whole file into Line records on every call. parse
 * splits the bytes into lines and keeps each line's own terminator, classify marks sections and
 * entries and records their names, and serialize joins text and terminators back unchanged.
 * Lookups go through findSection, which finds the first matching section and where it ends, and
 * findKey, which searches only that range. writeString edits or inserts a single Line and saves
 * the whole file through QSaveFile; nothing is cached between calls.
 */
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QSet>
#include <optional>

// The file is handled as raw lines of bytes and only the names and the value being looked at are
// decoded, so a write re-emits every line it does not change exactly as it was read, whatever its
// encoding, line end or spacing.

using namespace Qt::StringLiterals;

namespace platform {
namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// One physical line; its text plus its terminator reproduce the line's bytes exactly.
struct Line
{
    enum class Kind { Other, Section, Entry };

    QByteArray text;       // without the line end
    QByteArray terminator; // "\r\n", "\n", or empty for a last line without one
    Kind kind = Kind::Other;
    QString foldedName;       // section name or key, trimmed and case-folded
    QString name;             // the same as written
    qsizetype valueStart = 0; // Entry: offset of the value, past '=' and the blanks after it
};

// newline is the terminator of the first terminated line (LF when the file has none), and every
// line added by a write uses it.
struct Document
{
    QByteArray byteOrderMark;
    QByteArray newline = QByteArrayLiteral("\n");
    QList<Line> lines;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

qsizetype skipBlanks(const QByteArray& text, qsizetype from)
{
    while (from < text.size() && isBlank(text.at(from)))
        ++from;
    return from;
}

// Blank lines and ';' comments stay Other. A '[' line is a section even without a closing ']', and
// then the rest of the line is its name. Any other line's key is the text before its first '='; a
// line with no '=' or an empty key stays Other. Example: "  Color = red" gives name "Color" and
// valueStart 10, pointing at "red".
void classify(Line& line)
{
    const QByteArray& text = line.text;
    const qsizetype start = skipBlanks(text, 0);
    if (start == text.size() || text.at(start) == ';') return;
    if (text.at(start) == '[') {
        const qsizetype close = text.indexOf(']', start + 1);
        const qsizetype end = close < 0 ? text.size() : close;
        line.kind = Line::Kind::Section;
        line.name = QString::fromUtf8(text.mid(start + 1, end - start - 1)).trimmed();
    } else {
        const qsizetype equals = text.indexOf('=', start);
        if (equals < 0) return;
        line.name = QString::fromUtf8(text.mid(start, equals - start)).trimmed();
        if (line.name.isEmpty()) return;
        line.kind = Line::Kind::Entry;
        line.valueStart = skipBlanks(text, equals + 1);
    }
    line.foldedName = line.name.toCaseFolded();
}

Document parse(QByteArray bytes)
{
    Document document;
    // The mark is stripped so it does not become part of the first line's name, and it is kept so
    // it can be written back.
    if (bytes.startsWith(kUtf8Bom)) {
        document.byteOrderMark = kUtf8Bom;
        bytes.remove(0, kUtf8Bom.size());
    }
    bool newlineSeen = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lineFeed = bytes.indexOf('\n', start);
        Line line;
        // A final line without '\n' keeps an empty terminator, so a file that does not end in a
        // line break is written back the same way; an empty file yields no lines.
        if (lineFeed < 0) {
            line.text = bytes.mid(start);
            start = bytes.size();
        } else {
            // A '\r' counts only directly before the '\n'; a lone '\r' stays in the line text.
            const bool crlf = lineFeed > start && bytes.at(lineFeed - 1) == '\r';
            line.text = bytes.mid(start, lineFeed - start - (crlf ? 1 : 0));
            line.terminator = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            // Only the first line end decides the style of added lines; in a file that mixes CRLF
            // and LF, each existing line keeps its own ending.
            if (!newlineSeen) document.newline = line.terminator;
            newlineSeen = true;
            start = lineFeed + 1;
        }
        classify(line);
        document.lines.append(line);
    }
    return document;
}

QByteArray serialize(const Document& document)
{
    QByteArray bytes = document.byteOrderMark;
    for (const Line& line : document.lines)
        bytes += line.text + line.terminator;
    return bytes;
}

// nullopt when the file exists but cannot be read; a missing file is an empty document.
std::optional<Document> load(const QString& path)
{
    QFile file(path);
    if (!file.exists()) return Document();
    // Returning nullopt lets writeString refuse rather than replace an unreadable file with a new
    // one.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(file.readAll());
}

struct Range
{
    qsizetype header = -1; // index of the [section] line, -1 when missing
    qsizetype end = 0;     // one past the section's last line
};

// Stops at the first section header after the match, so a later section with the same name is
// never searched. Example: with headers at 0 [A], 3 [B] and 7 [A], and wanted "a", the result is
// header 0, end 3.
Range findSection(const Document& document, const QString& section)
{
    const QString wanted = section.trimmed().toCaseFolded();
    Range range;
    for (qsizetype i = 0; i < document.lines.size(); ++i) {
        const Line& line = document.lines.at(i);
        if (line.kind != Line::Kind::Section) continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (line.foldedName == wanted) range.header = i;
    }
    // Reached when the match is the last section (end is the line count) or when nothing matched
    // (header stays -1).
    range.end = document.lines.size();
    return range;
}

qsizetype findKey(const Document& document, const Range& range, const QString& key)
{
    const QString wanted = key.trimmed().toCaseFolded();
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const Line& line = document.lines.at(i);
        if (line.kind == Line::Kind::Entry && line.foldedName == wanted) return i;
    }
    return -1;
}

QString valueOf(const Line& line)
{
    // Example: the raw value ` "a b" ` becomes a b, with its inner blank kept; mismatched quotes
    // such as "a' stay as they are.
    QString value = QString::fromUtf8(line.text.mid(line.valueStart)).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    // Example: a value of 1030 characters keeps 1023 of them, or 1022 when the 1023rd is the first
    // half of a surrogate pair.
    if (value.size() > ProfileFile::kMaxValueLength) {
        qsizetype length = ProfileFile::kMaxValueLength;
        // Never leave half of a surrogate pair behind.
        if (value.at(length - 1).isHighSurrogate()) --length;
        value.truncate(length);
    }
    return value;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Checked before the file is read, so a refused write never touches the disk.
bool acceptable(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (sectionName.isEmpty() || keyName.isEmpty()) return false;
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    if (sectionName.contains(u']')) return false;
    // Example: key "a=b" with value c would read back as key "a" with value "b=c".
    return !keyName.contains(u'=') && !keyName.startsWith(u'[') && !keyName.startsWith(u';');
}

Line newLine(const QByteArray& text, const QByteArray& newline)
{
    Line line;
    line.text = text;
    line.terminator = newline;
    classify(line);
    return line;
}

// Inserts at index, ending the line before it first if it was the file's unterminated last line.
void insertLine(Document& document, qsizetype index, const Line& line)
{
    // Without this, the new line would join the old last line: "k=v" with no line end followed by
    // "[S]" would become "k=v[S]".
    if (index > 0 && document.lines[index - 1].terminator.isEmpty())
        document.lines[index - 1].terminator = document.newline;
    document.lines.insert(index, line);
}

// Where a new key of the section goes: after its last non-blank line.
qsizetype insertionPoint(const Document& document, const Range& range)
{
    // Example: with header 4, "a=1" at 5, blank lines at 6 and 7, and end 8, last settles on 5, so
    // the new key goes in at 6, before the blank lines; a section with only blank lines gets the
    // key right after its header.
    qsizetype last = range.end - 1;
    while (last > range.header && document.lines.at(last).text.trimmed().isEmpty())
        --last;
    return last + 1;
}

bool save(const QString& path, const QByteArray& bytes)
{
    // The folder is made before QSaveFile opens, because QSaveFile writes a temporary file beside
    // the target; a failure of mkpath shows up when open fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        // cancelWriting discards the temporary file, so a short write leaves the original file as
        // it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QString ProfileFile::readString(const QString& path, const QString& section, const QString& key,
                                const QString& defaultValue)
{
    // An unreadable file gives the default, just as a missing one does.
    const auto document = load(path);
    if (!document) return defaultValue;
    const Range range = findSection(*document, section);
    if (range.header < 0) return defaultValue;
    const qsizetype index = findKey(*document, range, key);
    return index < 0 ? defaultValue : valueOf(document->lines.at(index));
}

bool ProfileFile::writeString(const QString& path, const QString& section, const QString& key,
                              const QString& value)
{
    if (!acceptable(section, key, value)) return false;
    auto document = load(path);
    if (!document) return false;
    const QByteArray valueBytes = value.toUtf8();
    const QByteArray keyBytes = key.trimmed().toUtf8();

    const Range range = findSection(*document, section);
    // A missing section is appended with its key at the end of the file, using the trimmed section
    // name as its header.
    if (range.header < 0) {
        const qsizetype end = document->lines.size();
        insertLine(*document, end,
                   newLine('[' + section.trimmed().toUtf8() + ']', document->newline));
        insertLine(*document, end + 1, newLine(keyBytes + '=' + valueBytes, document->newline));
    } else if (const qsizetype index = findKey(*document, range, key); index >= 0) {
        Line& line = document->lines[index];
        // Keeps everything up to the value, including the key's spelling and the spacing around
        // '=', and replaces the rest of the line. Example: "  Color = red" set to blue becomes "
        // Color = blue".
        const QByteArray text = line.text.left(line.valueStart) + valueBytes;
        // When the line would not change, true is returned without rewriting the file.
        if (text == line.text) return true;
        line.text = text;
    } else {
        insertLine(*document, insertionPoint(*document, range),
                   newLine(keyBytes + '=' + valueBytes, document->newline));
    }
    return save(path, serialize(*document));
}

// Only the first section with this name is listed, because findSection stops there; keys of a
// later section with the same name are left out.
QStringList ProfileFile::sectionKeys(const QString& path, const QString& section)
{
    QStringList keys;
    const auto document = load(path);
    if (!document) return keys;
    const Range range = findSection(*document, section);
    if (range.header < 0) return keys;
    QSet<QString> seen;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const Line& line = document->lines.at(i);
        if (line.kind != Line::Kind::Entry || seen.contains(line.foldedName)) continue;
        seen.insert(line.foldedName);
        keys.append(line.name);
    }
    return keys;
}

// Every line is scanned here, so a section that appears twice is listed once, spelled as it first
// appears.
QStringList ProfileFile::sectionNames(const QString& path)
{
    QStringList names;
    const auto document = load(path);
    if (!document) return names;
    QSet<QString> seen;
    for (const Line& line : document->lines) {
        if (line.kind != Line::Kind::Section || seen.contains(line.foldedName)) continue;
        seen.insert(line.foldedName);
        names.append(line.name);
    }
    return names;
}

} // namespace platform
