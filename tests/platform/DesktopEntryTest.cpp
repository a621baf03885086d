/*
 * Checks the text handling of platform::DesktopEntry. Exec arguments are quoted with
 * quoteExecArgument and escaped with escapeString, then must come back intact through fromText,
 * value and splitExec. Key edits made with setList, setValue and remove must keep comments, blank
 * lines and the other groups when the text is written back by toText. String escapes must also
 * round-trip.
 */
#include "platform/DesktopEntry.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::DesktopEntry;

TEST(DesktopEntryTest, ExecArgumentsSurviveQuotingAndEscaping)
{
    // The arguments cover a space in a path, a percent sign, double quotes, a backslash, shell
    // metacharacters and an empty string.
    const QStringList arguments{
        u"/opt/my tools/edit"_s, u"/X"_s,       u"50%"_s,     u"say \"hi\""_s,
        u"C:\\P.EXE"_s,          u"$HOME`x`"_s, u"a;b&c|d"_s, u""_s};
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(DesktopEntry::quoteExecArgument(argument));
    // Each argument is quoted first and then the whole joined line is escaped as a key value; this
    // is the order in which an Exec line is written.
    const QString written = DesktopEntry::escapeString(quoted.join(u' '));
    const DesktopEntry entry =
        DesktopEntry::fromText(u"[Desktop Entry]\nExec="_s + written + u'\n');

    QStringList expected = arguments;
    // quoteExecArgument doubles '%' as a field-code escape, and splitExec does not undo it.
    expected[2] = u"50%%"_s; // field-code escaping stays for the launcher to undo
    EXPECT_EQ(DesktopEntry::splitExec(entry.value(u"Desktop Entry"_s, u"Exec"_s)), expected);
    // An argument with no special characters is left unquoted.
    EXPECT_EQ(DesktopEntry::quoteExecArgument(u"/usr/bin/wintarn"_s), u"/usr/bin/wintarn"_s);
}

TEST(DesktopEntryTest, EditingKeepsEveryOtherLine)
{
    DesktopEntry entry = DesktopEntry::fromText(u"# written by hand\n"
                                                "[Default Applications]\n"
                                                "text/plain=vim.desktop;\n"
                                                "\n"
                                                "[Added Associations]\n"
                                                "image/png=gimp.desktop;\n"_s);
    // setList writes each item followed by ';', and here it replaces the group's only remaining
    // key in place.
    entry.setList(u"Default Applications"_s, u"application/zip"_s, {u"ours.desktop"_s});
    entry.setValue(u"Added Associations"_s, u"image/png"_s, u"eog.desktop;gimp.desktop;"_s);
    // A group that is not in the text is appended at the end after a blank line.
    entry.setList(u"Removed Associations"_s, u"text/html"_s, {u"a.desktop"_s, u"b.desktop"_s});
    entry.remove(u"Default Applications"_s, u"text/plain"_s);

    EXPECT_EQ(entry.toText(), u"# written by hand\n"
                              "[Default Applications]\n"
                              "application/zip=ours.desktop;\n"
                              "\n"
                              "[Added Associations]\n"
                              "image/png=eog.desktop;gimp.desktop;\n"
                              "\n"
                              "[Removed Associations]\n"
                              "text/html=a.desktop;b.desktop;\n"_s);
    // list splits on ';' and drops the empty piece after the trailing separator.
    EXPECT_EQ(entry.list(u"Added Associations"_s, u"image/png"_s),
              (QStringList{u"eog.desktop"_s, u"gimp.desktop"_s}));
}

TEST(DesktopEntryTest, StringEscapesRoundTrip)
{
    const QString text = u" lead\\tab\there\nline"_s;
    // A leading space becomes \s, a backslash \\, a tab \t and a newline \n.
    EXPECT_EQ(DesktopEntry::escapeString(text), u"\\slead\\\\tab\\there\\nline"_s);
    EXPECT_EQ(DesktopEntry::unescapeString(DesktopEntry::escapeString(text)), text);
}
