// Reading setup.inf: every key, the list rules, flags, and destinations written for another
// system.

#include "installer/SetupScript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Writes the bytes unchanged as setup.inf in the temporary folder and returns its path. The QFile
// closes when it goes out of scope, so the data is on disk before Read opens it. If opening fails,
// this records a non-fatal failure and still returns the path.
QString WriteScript(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("setup.inf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

} // namespace

TEST(SetupScript, ReadsEveryKeyAndEndsListsAtTheFirstGap)
{
    QTemporaryDir dir;
    // The script uses CRLF line ends and mixed-case section and key names ("[product]", "name",
    // "Readme"). The lists test the gap rule: InstallFiles has no File2, so File3 is never read.
    // WindowsFiles starts at File1, so it stays empty. In SystemFiles the empty File1 ends the
    // list before File2.
    const QString path =
        WriteScript(dir, "[Boot]\r\nLicense=1\r\nReadMe=0x10\r\nSplash=yes\r\n"
                         "Logo=0\r\nBackground=0X0\r\n"
                         "[product]\r\nname=Tool\r\nVersion=2.5\r\nVendor=Acme\r\n"
                         "Author=Ann\r\nMainEXE=bin\\tool\r\nProgGroup=Tools\r\n"
                         "DestDir=/opt/tool\r\n"
                         "[Bitmaps]\r\nSplash=s.bmp\r\nLogo=l.bmp\r\nBackground=b.bmp\r\n"
                         "[TextFiles]\r\nLicense=license.txt\r\nReadme=readme.txt\r\n"
                         "[InstallFiles]\r\nFile0=tool,Tool\r\nFile3=never\r\n"
                         "File1=help.txt,Help,x\r\n"
                         "[WindowsFiles]\r\nFile1=not first\r\n"
                         "[SystemFiles]\r\nFile0=lib.so\r\nFile1=\r\nFile2=after gap\r\n"
                         "[LocalKey]\r\nKey0=a\r\n[CurrentKey]\r\nKey0=b\r\nKey1=c\r\n");
    TInstallSettings settings;
    ASSERT_TRUE(SetupScript::Read(path, settings));
    // ReadMe=0x10 is hexadecimal 16, which is non-zero and so on. Background=0X0 has an upper-case
    // prefix and is still zero, so it is off.
    EXPECT_TRUE(settings.BootFlags.License);
    EXPECT_TRUE(settings.BootFlags.ReadMe);
    EXPECT_FALSE(settings.BootFlags.Splash); // not a number
    EXPECT_FALSE(settings.BootFlags.Logo);
    EXPECT_FALSE(settings.BootFlags.Background);
    EXPECT_EQ(settings.Name, QStringLiteral("Tool"));
    EXPECT_EQ(settings.Version, QStringLiteral("2.5"));
    EXPECT_EQ(settings.Vendor, QStringLiteral("Acme"));
    EXPECT_EQ(settings.Author, QStringLiteral("Ann"));
    EXPECT_EQ(settings.MainEXE, QStringLiteral("bin\\tool"));
    // Only the part after the backslash is expected as the program name: "bin\\tool" gives "tool".
    EXPECT_EQ(MainProgramName(settings.MainEXE), QStringLiteral("tool"));
    EXPECT_EQ(settings.ProgGroup, QStringLiteral("Tools"));
    EXPECT_EQ(settings.DestDir, QStringLiteral("/opt/tool"));
    // DestDir is already a path of this system, so no foreign destination is recorded.
    EXPECT_TRUE(settings.ForeignDestDir.isEmpty());
    EXPECT_EQ(settings.SplashBitmap, QStringLiteral("s.bmp"));
    EXPECT_EQ(settings.LogoBitmap, QStringLiteral("l.bmp"));
    EXPECT_EQ(settings.BackgroundBitmap, QStringLiteral("b.bmp"));
    EXPECT_EQ(settings.LicenseText, QStringLiteral("license.txt"));
    EXPECT_EQ(settings.ReadmeText, QStringLiteral("readme.txt"));
    EXPECT_EQ(settings.InstallFiles, (QStringList{u"tool,Tool"_s, u"help.txt,Help,x"_s}));
    EXPECT_TRUE(settings.WindowsFiles.isEmpty());
    EXPECT_EQ(settings.SystemFiles, QStringList{u"lib.so"_s});
    EXPECT_EQ(settings.LocalKeys, QStringList{u"a"_s});
    EXPECT_EQ(settings.CurrentKeys, (QStringList{u"b"_s, u"c"_s}));
    // The script has no setup type, so "Installation" is the value expected without one.
    EXPECT_EQ(settings.SetupType, QStringLiteral("Installation"));

    // Fields are counted from 1. A field past the last comma gives an empty string.
    EXPECT_EQ(EntryField(QStringLiteral("help.txt,Help,x"), 1), QStringLiteral("help.txt"));
    EXPECT_EQ(EntryField(QStringLiteral("help.txt,Help,x"), 2), QStringLiteral("Help"));
    EXPECT_EQ(EntryField(QStringLiteral("help.txt"), 2), QString());
}

TEST(SetupScript, MissingFileKeepsTheBuiltInValuesAndMissingKeysGiveEmptyTexts)
{
    QTemporaryDir dir;
    TInstallSettings settings;
    EXPECT_FALSE(SetupScript::Read(dir.filePath(QStringLiteral("setup.inf")), settings));
    EXPECT_EQ(settings.Version, QStringLiteral("1.0"));
    EXPECT_FALSE(settings.Name.isEmpty());

    // The missing file above made Read return false and keep the built-in values. A later
    // successful Read on a script without Name or Vendor is expected to leave them empty rather
    // than keep the earlier values.
    ASSERT_TRUE(SetupScript::Read(WriteScript(dir, "[Product]\nVersion=3\n"), settings));
    EXPECT_EQ(settings.Name, QString());
    EXPECT_EQ(settings.Vendor, QString());
    EXPECT_EQ(settings.Version, QStringLiteral("3"));
}

TEST(SetupScript, FlagsAreDecimalOrHexadecimalNumbers)
{
    const struct
    {
        const char* text;
        bool on;
    } cases[] = {{"1", true}, {"0", false},   {"0x0", false}, {"0xA", true}, {"0Xff", true},
                 {"", false}, {"yes", false}, {"-1", true},   {" 2 ", true}, {"0x", false}};
    // Any number other than zero is on, including "-1" and " 2 " with spaces around it. Text that
    // is not a number, an empty value and a bare "0x" with no digits are off.
    for (const auto& c : cases)
        EXPECT_EQ(SetupScript::FlagValue(QString::fromLatin1(c.text)), c.on) << c.text;
}

TEST(SetupScript, DestinationOfAnotherSystemBecomesAFolderUnderTheHome)
{
    const QString home = QStringLiteral("/home/ann");
    const struct
    {
        const char* script;
        const char* proposed;
    } cases[] = {
        {"C:\\Program Files\\Tool", "/home/ann/.local/opt/Tool"},
        {"c:\\apps\\tool\\", "/home/ann/.local/opt/tool"},
        {"D:", "/home/ann/.local/opt/Product X"},
        {"Apps\\Tool", "/home/ann/.local/opt/Tool"},
        {"tool", "/home/ann/.local/opt/tool"},
        {"C:\\..", "/home/ann/.local/opt/Product X"},
        {"/opt/tool/", "/opt/tool"},
        {"~/Programs/Tool", "/home/ann/Programs/Tool"},
        {"", ""},
    };
    // Drive-letter or backslash paths keep only their last folder name, under home/.local/opt.
    // When no usable name is left ("D:", "C:\\.."), the product name is used instead. A trailing
    // separator is dropped, "~" becomes the home folder, and an empty script value stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(SetupScript::ProposedDestination(QString::fromUtf8(c.script),
                                                   QStringLiteral("Product X"), home),
                  QString::fromUtf8(c.proposed))
            << c.script;
}
