/*
 * Holds a key file as a list of lines, each tagged with its group and, for key lines, its key, so
 * values can change while comments, blank lines and order are written back as they were. fromText
 * parses and find locates a group/key pair by linear scan. setValue replaces a line in place or
 * inserts it after the group's last key, adding the group if needed; toText and save join the
 * lines again. The static helpers convert between raw text and the file's escaped values:
 * escapeString and unescapeString handle backslash escapes, quoteExecArgument and splitExec quote
 * and split Exec arguments, and execValue builds a whole Exec value.
 */
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace platform {

DesktopEntry DesktopEntry::fromFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty entry, not an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return fromText(QString::fromUtf8(file.readAll()));
}

DesktopEntry DesktopEntry::fromText(const QString& text)
{
    DesktopEntry entry;
    QString group;
    QStringList lines = text.split(u'\n');
    // "a=1\n" splits into "a=1" and "", and the empty tail is dropped so toText gives back "a=1\n"
    // without an extra blank line.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    for (QString line : std::as_const(lines)) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QString trimmed = line.trimmed();
        // Every line keeps its exact original text; lines before any header belong to the empty
        // group.
        Line parsed{group, QString(), line};
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            // "[Main]" sets the group to "Main" for this line and those that follow.
            group = trimmed.mid(1, trimmed.size() - 2);
            parsed.group = group;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(u'#')) {
            const qsizetype equals = line.indexOf(u'=');
            // Only text before the first '=' is a key, trimmed, so "Name = x" has key "Name". A
            // line with '=' at column 0 or no '=' gets no key, and keys() skips it.
            if (equals > 0) parsed.key = line.left(equals).trimmed();
        }
        entry.m_lines.append(parsed);
    }
    return entry;
}

qsizetype DesktopEntry::find(const QString& group, const QString& key) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].group == group && m_lines[i].key == key) return i;
    return -1;
}

bool DesktopEntry::hasGroup(const QString& group) const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const Line& line) {
        // Matches only the header line itself, not comments or blank lines tagged with the same
        // group.
        return line.group == group && line.key.isEmpty() &&
               line.text.trimmed() == u'[' + group + u']';
    });
}

bool DesktopEntry::contains(const QString& group, const QString& key) const
{
    return find(group, key) >= 0;
}

QString DesktopEntry::value(const QString& group, const QString& key) const
{
    const qsizetype index = find(group, key);
    if (index < 0) return {};
    const QString& text = m_lines[index].text;
    // The value starts after the first '=' and is trimmed before unescaping, so "Name= \sx" gives
    // " x".
    return unescapeString(text.mid(text.indexOf(u'=') + 1).trimmed());
}

QStringList DesktopEntry::list(const QString& group, const QString& key) const
{
    // "a;b;;c ; " gives "a", "b", "c": empty parts are skipped and items that trim to nothing are
    // removed.
    QStringList items = value(group, key).split(u';', Qt::SkipEmptyParts);
    for (QString& item : items)
        item = item.trimmed();
    items.removeAll(QString());
    return items;
}

QStringList DesktopEntry::keys(const QString& group) const
{
    QStringList result;
    for (const Line& line : m_lines)
        if (line.group == group && !line.key.isEmpty()) result.append(line.key);
    return result;
}

void DesktopEntry::setValue(const QString& group, const QString& key, const QString& value)
{
    // The value is written as given; callers escape it first.
    const QString text = key + u'=' + value;
    if (const qsizetype index = find(group, key); index >= 0) {
        m_lines[index].text = text;
        return;
    }
    qsizetype last = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.group != group) continue;
        // Tracks the group's last header or key line, so a new key goes after the last key but
        // before any trailing comments or blanks.
        if (!line.key.isEmpty() || line.text.trimmed() == u'[' + group + u']') last = i;
    }
    if (last < 0) {
        // A blank separator line is added before a new group unless the text already ends with
        // one.
        if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
            m_lines.append(Line{m_lines.constLast().group, QString(), QString()});
        m_lines.append(Line{group, QString(), u'[' + group + u']'});
        last = m_lines.size() - 1;
    }
    m_lines.insert(last + 1, Line{group, key, text});
}

void DesktopEntry::setList(const QString& group, const QString& key, const QStringList& items)
{
    // A list gets a trailing ';', so ["a","b"] is stored as "a;b;".
    setValue(group, key, items.join(u';') + u';');
}

void DesktopEntry::remove(const QString& group, const QString& key)
{
    if (const qsizetype index = find(group, key); index >= 0) m_lines.removeAt(index);
}

QString DesktopEntry::toText() const
{
    QString text;
    for (const Line& line : m_lines)
        text += line.text + u'\n';
    return text;
}

bool DesktopEntry::save(const QString& path) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = toText().toUtf8();
    // commit runs only after every byte was written.
    return file.write(bytes) == bytes.size() && file.commit();
}

QString DesktopEntry::escapeString(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            result += u"\\\\"_s;
        else if (c == u'\n')
            result += u"\\n"_s;
        else if (c == u'\t')
            result += u"\\t"_s;
        else if (c == u'\r')
            result += u"\\r"_s;
        else if (c == u' ' && i == 0) // leading blanks would be trimmed by readers
            result += u"\\s"_s;
        else
            result += c;
    }
    return result;
}

QString DesktopEntry::unescapeString(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as is.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == u's')
            result += u' ';
        else if (next == u'n')
            result += u'\n';
        else if (next == u't')
            result += u'\t';
        else if (next == u'r')
            result += u'\r';
        else if (next == u'\\')
            result += u'\\';
        else // "\;" in lists and anything unknown keep their backslash for the next reader
            result += u'\\' + QString(next);
    }
    return result;
}

QStringList DesktopEntry::splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            // Runs of blanks give no empty arguments. An empty quoted "" still sets inArgument, so
            // `prog "" x` splits into "prog", "", "x".
            if (inArgument) arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == u'"')
                quoted = true;
            else
                current += c;
        }
    }
    if (inArgument) arguments.append(current);
    return arguments;
}

QString DesktopEntry::quoteExecArgument(const QString& argument)
{
    QString text = argument;
    // '%' is doubled so the argument cannot be read as a field code.
    text.replace(u'%', u"%%"_s);
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    // An empty argument is quoted as "" so it survives splitting as its own argument.
    const bool needsQuotes = text.isEmpty() || std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                                 return reserved.contains(c);
                             });
    if (!needsQuotes) return text;
    QString quoted = u"\""_s;
    for (const QChar c : std::as_const(text)) {
        // Escapes exactly the four characters splitExec unescapes inside quotes.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

QString DesktopEntry::execValue(const QString& program, const QStringList& before,
                                const QString& fileCode, const QStringList& after)
{
    QStringList arguments{quoteExecArgument(program)};
    for (const QString& argument : before)
        arguments.append(quoteExecArgument(argument));
    // The file code is inserted unquoted, so its '%' is not doubled.
    arguments.append(fileCode);
    for (const QString& argument : after)
        arguments.append(quoteExecArgument(argument));
    // The joined line is escaped again for storage. An argument a\b is quoted to "a\\b" and then
    // stored as "a\\\\b".
    return escapeString(arguments.join(u' '));
}

} // namespace platform
