/*
 * Tests ProfileFile, whose static calls read and write sectioned key=value text files, taking the
 * file path each time. The fixture writes raw bytes into a temporary folder, calls readString,
 * writeString, sectionNames or sectionKeys, and often compares the file byte for byte. This pins
 * down that an edit changes only the touched line and keeps comments, spacing, blank lines, line
 * ends, a byte order mark and lines that are not UTF-8. Reads go through read(), whose default
 * "<default>" makes a missing entry easy to tell from an empty value.
 */
#include "platform/ProfileFile.h"

#include "QtPrinters.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::ProfileFile;

// Gives gtest a way to print QByteArray values in failed comparisons: the bytes are shown as text
// between quotes.
static void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

namespace {

// Uses the same WINTARN_TEST_TMP rule as the other platform tests, with a "profile-" prefix.
QString temporaryTemplate()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + u"/profile-XXXXXX"_s;
    QDir().mkpath(base);
    return base + u"/profile-XXXXXX"_s;
}

class ProfileFileTest : public ::testing::Test
{
protected:
    // A temporary folder that could not be made stops each test before it writes anywhere.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name = u"test.ini"_s) const { return m_dir.filePath(name); }

    void writeFile(const QByteArray& bytes, const QString& name = u"test.ini"_s) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The byte count is checked, so a short write cannot leave a truncated file behind
        // unnoticed.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray fileBytes(const QString& name = u"test.ini"_s) const
    {
        QFile file(path(name));
        // A missing or unreadable file gives empty bytes, so the comparison fails on content
        // instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString read(const QString& section, const QString& key,
                 const QString& defaultValue = u"<default>"_s) const
    {
        return ProfileFile::readString(path(), section, key, defaultValue);
    }

    QTemporaryDir m_dir{temporaryTemplate()};
};

// A removal log as an earlier installation left it, edited by hand: comments, odd spacing, a key
// before any section, a line that is not UTF-8, a repeated section and no line end at the end.
const QByteArray kLog = "; removal log\n"
                        "stray=before sections\n"
                        "\n"
                        "[Product]\n"
                        "Name = Old Product\n"
                        "  Version=1.0   \n"
                        "; vendor follows\n"
                        "Vendor=\xC9"
                        "diteur \xE9trange\n" // Latin-1, not UTF-8
                        "\n"
                        "\n"
                        "[Remove]\n"
                        "Destination directory=/opt/old\n"
                        "[product]\n"
                        "Name=shadowed\n"
                        "Author=last";

TEST_F(ProfileFileTest, UpdatingAKeyChangesOnlyItsValue)
{
    writeFile(kLog);
    // Section and key match without regard to case, yet the line keeps its own spelling "Name" and
    // its spaces around "=". Only the value text is replaced.
    ASSERT_TRUE(ProfileFile::writeString(path(), u"PRODUCT"_s, u"name"_s, u"New Product"_s));
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Product"_s, u"Version"_s, u"2.0"_s));
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Product"_s, u"Vendor"_s, u"Ünïcode"_s));
    QByteArray expected = kLog;
    // Trailing spaces after "1.0" go together with the old value, while the leading indent stays.
    // The Latin-1 value is replaced by the UTF-8 bytes of the new one. Every other byte is
    // unchanged, comments and blank lines included.
    expected.replace("Name = Old Product", "Name = New Product")
        .replace("  Version=1.0   ", "  Version=2.0")
        .replace("Vendor=\xC9"
                 "diteur \xE9trange",
                 "Vendor=\xC3\x9Cn\xC3\xAF"
                 "code");
    EXPECT_EQ(fileBytes(), expected);
    // Reading back with other letter case gives the written text, decoded as UTF-8.
    EXPECT_EQ(read(u"product"_s, u"VENDOR"_s), u"Ünïcode"_s);

    // The same value again leaves the file alone.
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Product"_s, u"Version"_s, u"2.0"_s));
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(ProfileFileTest, NewKeysGoAtTheEndOfTheirSectionAndNewSectionsAtTheEndOfTheFile)
{
    writeFile(kLog);
    // A missing key is appended after the last entry line of its section, before that section's
    // trailing blank lines, as MainEXE and Author show below.
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Product"_s, u"MainEXE"_s, u"bin/app"_s));
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Remove"_s, u"Group Name"_s, u"Apps"_s));
    // Only the first of two same-named sections is used.
    ASSERT_TRUE(ProfileFile::writeString(path(), u"product"_s, u"Author"_s, u"me"_s));
    // A new section goes at the end of the file. The file had no final line end, so "\n" is added
    // after "Author=last" before the header.
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Installfiles"_s, u"File0"_s, u"a.txt,A"_s));
    // The second key of the new section follows the first, since the section now exists.
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Installfiles"_s, u"File1"_s, u"b.txt,B"_s));
    const QByteArray expected = "; removal log\n"
                                "stray=before sections\n"
                                "\n"
                                "[Product]\n"
                                "Name = Old Product\n"
                                "  Version=1.0   \n"
                                "; vendor follows\n"
                                "Vendor=\xC9"
                                "diteur \xE9trange\n"
                                "MainEXE=bin/app\n"
                                "Author=me\n"
                                "\n"
                                "\n"
                                "[Remove]\n"
                                "Destination directory=/opt/old\n"
                                "Group Name=Apps\n"
                                "[product]\n"
                                "Name=shadowed\n"
                                "Author=last\n"
                                "[Installfiles]\n"
                                "File0=a.txt,A\n"
                                "File1=b.txt,B\n";
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(ProfileFileTest, LookupsIgnoreCaseAndTrimValues)
{
    // The extra section's name has spaces inside its brackets. Lookups still find it as "boot", so
    // header names are trimmed.
    writeFile(kLog + "\n"
                     "[ Boot ]\n"
                     "License=1\n"
                     "Empty=\n"
                     "Quoted=\"  spaced out  \"\n"
                     "Half=\"open\n"
                     "Inner=a \"b\" c\n"
                     "Straße=yes\n"
                     "ΚΛΕΙΔΙ=greek\n"
                     "no equals sign\n");
    struct Case
    {
        QString section;
        QString key;
        QString expected;
    };
    // Keys are trimmed like " version ". A value wholly in double quotes loses the quotes and
    // keeps its inner spaces. Unmatched or inner quotes stay as written. A line without "=" and a
    // comment line never match, and a key before the first section belongs to no section.
    const Case cases[] = {
        {u"product"_s, u"NAME"_s, u"Old Product"_s},
        {u"Product"_s, u" version "_s, u"1.0"_s},
        {u"PRODUCT"_s, u"author"_s, u"<default>"_s}, // only in the second [product]
        {u"boot"_s, u"license"_s, u"1"_s},
        {u"Boot"_s, u"Empty"_s, QString()},
        {u"Boot"_s, u"Quoted"_s, u"  spaced out  "_s},
        {u"Boot"_s, u"Half"_s, u"\"open"_s},
        {u"Boot"_s, u"Inner"_s, u"a \"b\" c"_s},
        {u"BOOT"_s, u"STRASSE"_s, u"<default>"_s}, // simple folding, as the old routines
        {u"BOOT"_s, u"straße"_s, u"yes"_s},
        {u"boot"_s, u"κλειδι"_s, u"greek"_s},
        {u"Boot"_s, u"no equals sign"_s, u"<default>"_s},
        {u"Boot"_s, u"Name"_s, u"<default>"_s},
        {u"Missing"_s, u"Name"_s, u"<default>"_s},
        {u"Product"_s, u"stray"_s, u"<default>"_s},
        {u"Product"_s, u"; vendor follows"_s, u"<default>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key).toStdString());
        EXPECT_EQ(read(c.section, c.key), c.expected);
    }
    // Names come back in file order, trimmed and with their first spelling. The repeated [product]
    // adds no second name.
    EXPECT_EQ(ProfileFile::sectionNames(path()),
              (QStringList{u"Product"_s, u"Remove"_s, u"Boot"_s}));
    // Keys keep the spelling and order of the file. The line without "=" is not a key.
    EXPECT_EQ(ProfileFile::sectionKeys(path(), u"BOOT"_s),
              (QStringList{u"License"_s, u"Empty"_s, u"Quoted"_s, u"Half"_s, u"Inner"_s,
                           u"Straße"_s, u"ΚΛΕΙΔΙ"_s}));
    EXPECT_TRUE(ProfileFile::sectionKeys(path(), u"Missing"_s).isEmpty());
}

TEST_F(ProfileFileTest, MissingFilesReadAsDefaultsAndAreCreatedByAWrite)
{
    const QString missing = m_dir.filePath(u"sub/folder/win.ini"_s);
    // A missing file gives the default value and no sections.
    EXPECT_EQ(ProfileFile::readString(missing, u"WINTARN"_s, u"Path"_s, u"d"_s), u"d"_s);
    EXPECT_TRUE(ProfileFile::sectionNames(missing).isEmpty());
    // The write makes the missing parent folders and a file holding only the new section and key,
    // ending in "\n".
    ASSERT_TRUE(ProfileFile::writeString(missing, u"WINTARN"_s, u"Path"_s, u"/opt/wintarn"_s));
    EXPECT_EQ(fileBytes(u"sub/folder/win.ini"_s), QByteArray("[WINTARN]\nPath=/opt/wintarn\n"));
    EXPECT_EQ(ProfileFile::readString(missing, u"wintarn"_s, u"path"_s), u"/opt/wintarn"_s);

    // A folder in the file's place reads as missing and cannot be written.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder.ini"_s));
    const QString folder = m_dir.filePath(u"folder.ini"_s);
    EXPECT_EQ(ProfileFile::readString(folder, u"S"_s, u"k"_s, u"d"_s), u"d"_s);
    EXPECT_FALSE(ProfileFile::writeString(folder, u"S"_s, u"k"_s, u"v"_s));
}

TEST_F(ProfileFileTest, LongValuesAreCutWhenRead)
{
    // With 1022 units of 'a', the emoji's two UTF-16 units fall at positions 1023 and 1024. The
    // "Exact" case shows that 1023 units come back whole. Cutting at 1023 would keep half a pair,
    // so the reader drops the whole character and returns 1022 units.
    const QString longValue = QString(1022, u'a') + u"😀"_s + QString(3000, u'b');
    ASSERT_TRUE(ProfileFile::writeString(path(), u"S"_s, u"Long"_s, longValue));
    ASSERT_TRUE(ProfileFile::writeString(path(), u"S"_s, u"Exact"_s, QString(1023, u'c')));
    // The file keeps the whole value; only what a reader gets is limited.
    EXPECT_TRUE(fileBytes().contains(longValue.toUtf8()));
    // The cut never splits a character made of two UTF-16 units.
    EXPECT_EQ(read(u"S"_s, u"Long"_s), QString(1022, u'a'));
    EXPECT_EQ(read(u"S"_s, u"Exact"_s), QString(1023, u'c'));
}

TEST_F(ProfileFileTest, CrlfFilesKeepCrlfAndAByteOrderMarkStays)
{
    // The file starts with a UTF-8 byte order mark, uses CRLF line ends, and its last line has no
    // line end.
    writeFile("\xEF\xBB\xBF[Boot]\r\nLicense=0\r\n\r\n[Product]\r\nName=X");
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Boot"_s, u"License"_s, u"1"_s));
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Boot"_s, u"ReadMe"_s, u"1"_s));
    ASSERT_TRUE(ProfileFile::writeString(path(), u"Product"_s, u"Version"_s, u"2"_s));
    ASSERT_TRUE(ProfileFile::writeString(path(), u"TextFiles"_s, u"License"_s, u"l.txt"_s));
    // New lines use "\r\n" like the rest. The unterminated "Name=X" gets "\r\n" before "Version"
    // is appended, and the mark stays at the front.
    EXPECT_EQ(fileBytes(), QByteArray("\xEF\xBB\xBF[Boot]\r\nLicense=1\r\nReadMe=1\r\n\r\n"
                                      "[Product]\r\nName=X\r\nVersion=2\r\n"
                                      "[TextFiles]\r\nLicense=l.txt\r\n"));
    EXPECT_EQ(read(u"boot"_s, u"license"_s), u"1"_s);
    // The mark does not become part of the first section's name.
    EXPECT_EQ(ProfileFile::sectionNames(path()).first(), u"Boot"_s);
}

// Names and values that would write lines reading back as other keys or sections.
TEST_F(ProfileFileTest, WritesThatWouldForgeOtherEntriesAreRefused)
{
    writeFile("[Product]\nName=A\n");
    struct Case
    {
        QString section;
        QString key;
        QString value;
    };
    // Each case would put a line break, an "=" or bracket in a name, a leading ";", or an empty or
    // blank name into the file. Any of these would make the written line read back as something
    // other than the one entry.
    const Case cases[] = {
        {u"Product"_s, u"Name"_s, u"B\n[Remove]\nDestination directory=/"_s},
        {u"Product"_s, u"Name"_s, u"B\rC"_s},
        {u"Product"_s, u"a=b"_s, u"v"_s},
        {u"Product"_s, u"[Evil]"_s, u"v"_s},
        {u"Product"_s, u";comment"_s, u"v"_s},
        {u"Product"_s, u"two\nlines"_s, u"v"_s},
        {u"Pro]duct"_s, u"Name"_s, u"v"_s},
        {u"Product"_s, u"  "_s, u"v"_s},
        {QString(), u"Name"_s, u"v"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key + u'=' + c.value).toStdString());
        EXPECT_FALSE(ProfileFile::writeString(path(), c.section, c.key, c.value));
    }
    // Every refused write leaves the file byte for byte as before, so none writes part of its
    // line.
    EXPECT_EQ(fileBytes(), QByteArray("[Product]\nName=A\n"));
}

} // namespace
