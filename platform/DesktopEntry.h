#pragma once
// The desktop-entry file format shared by .desktop files and mimeapps.list: "[Group]" lines,
// "Key=Value" lines, '#' comments. Editing keeps every other line (comments, unknown groups,
// localised keys) as it was, so files the desktop or the user wrote survive our changes.

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

class DesktopEntry
{
public:
    // An unreadable or missing file gives an empty entry.
    static DesktopEntry fromFile(const QString& path);
    static DesktopEntry fromText(const QString& text);

    bool hasGroup(const QString& group) const;
    bool contains(const QString& group, const QString& key) const;
    // The value with the string escapes (\s \n \t \r \\) undone; empty when missing.
    QString value(const QString& group, const QString& key) const;
    // A ';'-separated value, empty items dropped.
    QStringList list(const QString& group, const QString& key) const;
    // Keys of a group in file order.
    QStringList keys(const QString& group) const;

    // value is stored as given (escape it first with escapeString). A missing group is
    // appended at the end, a missing key at the end of its group.
    void setValue(const QString& group, const QString& key, const QString& value);
    void setList(const QString& group, const QString& key, const QStringList& items);
    void remove(const QString& group, const QString& key);

    QString toText() const;
    // Writes the file atomically, creating its folder. False on any failure.
    bool save(const QString& path) const;

    static QString escapeString(const QString& text);
    static QString unescapeString(const QString& text);
    // The arguments of an Exec value (already string-unescaped): blanks separate them,
    // double quotes group them, and inside quotes '\' escapes '"', '`', '$' and '\'.
    static QStringList splitExec(const QString& exec);
    // One argument written for an Exec value: '%' doubled, quoted when it holds a reserved
    // character. The Exec value made of these still needs escapeString.
    static QString quoteExecArgument(const QString& argument);
    // A whole Exec value, escaped for the file: the program, the arguments before, the field
    // code that stands for the file ("%f"), the arguments after.
    static QString execValue(const QString& program, const QStringList& before,
                             const QString& fileCode, const QStringList& after);

private:
    struct Line
    {
        QString group; // the group the line belongs to (its own name for a "[Group]" line)
        QString key;   // empty for group headers, comments and blank lines
        QString text;  // the line as written
    };
    qsizetype find(const QString& group, const QString& key) const;

    QList<Line> m_lines;
};

} // namespace platform
