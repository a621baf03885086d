/*
 * Tests TATShell, which records a file type association in a class-root registry store and on the
 * desktop (a desktop entry, the default application, a file in the Templates folder) and reads it
 * back. The fixture points home, the XDG data and config folders and the registry file into a
 * temporary folder and records dialog boxes so they can be checked. Setting an extension on a
 * shell loads that extension's association into its public fields, and Associate and Unassociate
 * write and remove it. Tests compare whole stores through dump, so any key written, changed or
 * left behind shows up as a difference.
 */
#include "viewers/TATShell.h"

#include "FileContents.h"
#include "QtPrinters.h"
#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"
#include "ScopedEnvironment.h"
#include "platform/DesktopEntry.h"
#include "platform/FileTypes.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using platform::BoxKind;
using platform::Registry;
using platform::RegistryRoot;
using testsupport::RecordingDialogHandler;
using testsupport::ScopedDialogHandler;
using testsupport::ScopedEnvironment;
using viewers::TATShell;
using viewers::TParamPos;

namespace {

// Every registry call in these tests uses the class root.
constexpr auto HKCR = RegistryRoot::ClassesRoot;

// Entries are "caption|switch", each ending with a comma. Associate writes one shell key per
// entry, and reading back returns them sorted by caption, so the text read back differs from this
// one.
const QString kZipCommands =
    u"Extract to ...|/WT_EXTRACT,Add Files ...|/WT_ADDFILES,"
    "Test Archive|/WT_TEST,Fix Archive|/WT_FIX,Update Date|/WT_UPDATEDATE,"_s;

// WINTARN_TEST_TMP moves the temporary folder. The base is created first because QTemporaryDir
// makes its folder inside an existing one, replacing XXXXXX with random characters.
QString temporaryTemplate()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + u"/atshell-XXXXXX"_s;
    QDir().mkpath(base);
    return base + u"/atshell-XXXXXX"_s;
}

using testsupport::writeFile;

// Every key of the class root with its values, one line each, for comparing whole stores.
QStringList dump(const Registry& registry, const QString& key = QString())
{
    // Lists a key's values as "key [name] = data", then each subkey's path followed by that
    // subkey's own lines, depth first. The root key is the empty string, so a default value under
    // ".txt" dumps as ".txt" and then ".txt [] = txtfile".
    QStringList lines;
    for (const QString& name : registry.valueNames(HKCR, key))
        lines.append(key + u" ["_s + name + u"] = "_s + registry.readString(HKCR, key, name));
    for (const QString& sub : registry.subKeys(HKCR, key)) {
        const QString path = key.isEmpty() ? sub : key + u'\\' + sub;
        lines.append(path);
        lines += dump(registry, path);
    }
    return lines;
}

// A temp store and temp desktop folders (the system's data folder stays for the MIME
// database), and a dialog stand-in.
class TATShellTest : public ::testing::Test
{
protected:
    // A failed assertion here stops the test before any variable is changed. Each variable's
    // override is kept in m_environment for the whole test.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const auto set = [this](const char* name, const QString& sub) {
            QDir().mkpath(path(sub));
            m_environment.push_back(std::make_unique<ScopedEnvironment>(name, path(sub).toUtf8()));
        };
        set("HOME", u"home"_s);
        set("XDG_DATA_HOME", u"data"_s);
        set("XDG_CONFIG_HOME", u"config"_s);
        set("XDG_CONFIG_DIRS", u"etc"_s);
        m_environment.push_back(
            std::make_unique<ScopedEnvironment>("XDG_DATA_DIRS", QByteArray("/usr/share")));
        m_environment.push_back(
            std::make_unique<ScopedEnvironment>("XDG_CURRENT_DESKTOP", std::nullopt));
        // The registry store lives in the temporary folder, so every test starts with an empty
        // store, as the empty dumps below expect.
        m_environment.push_back(std::make_unique<ScopedEnvironment>(
            "WINTARN_REGISTRY", path(u"registry.db"_s).toUtf8()));
        // The program file must exist for writing the association to succeed. The test with
        // "bin/missing" relies on this one existing.
        writeFile(m_program, "#!/bin/sh\n");
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // The explorer's own identity, as the main window sets it up.
    void setUpExplorerIdentity(TATShell& shell) const
    {
        shell.setExtension(u".zip"_s);
        shell.KeyName = u"Win Tarn Zip Explorer"_s;
        shell.TypeName = u"Win Tarn File"_s;
        shell.PathToApp = m_program;
        shell.IconPath = m_program;
        shell.ShowInNew = true;
        shell.QuickView = false;
        shell.ParamPos = TParamPos::ppAfter;
        shell.ShellCommands = kZipCommands;
    }

    // m_dir must be declared before m_program, because members are initialised in declaration
    // order and m_program is built from m_dir.
    QTemporaryDir m_dir{temporaryTemplate()};
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
    QString m_program = m_dir.filePath(u"bin/wintarn"_s);
    RecordingDialogHandler m_dialogs;
    // The handler is declared after m_dialogs, so it is constructed after and destroyed before the
    // recorder it installs.
    ScopedDialogHandler m_installed{m_dialogs};
};

TEST_F(TATShellTest, StartsEmptyAndNormalisesTheExtension)
{
    TATShell shell;
    EXPECT_FALSE(shell.ShowInNew);
    EXPECT_FALSE(shell.QuickView);
    EXPECT_EQ(shell.ParamPos, TParamPos::ppBefore);
    for (const QString& text : {shell.IconPath, shell.TypeName, shell.PathToApp, shell.KeyName,
                                shell.ShellCommands, shell.Extension()})
        EXPECT_TRUE(text.isEmpty());

    // "ZIP" has no dot, so one is prepended and the result is lowercased. "Tar.GZ" already has a
    // dot, so it is only lowercased, and an empty extension becomes ".".
    shell.setExtension(u"ZIP"_s);
    EXPECT_EQ(shell.Extension(), u".zip"_s);
    shell.setExtension(u"Tar.GZ"_s); // has a dot already
    EXPECT_EQ(shell.Extension(), u"tar.gz"_s);
    shell.setExtension(QString());
    EXPECT_EQ(shell.Extension(), u"."_s);
    EXPECT_FALSE(shell.IsComplete());
}

TEST_F(TATShellTest, ExtractProgramPath)
{
    struct Case
    {
        QString command;
        QString program;
    };
    // The cases expect quotes to be stripped and leading spaces skipped. An unquoted path
    // containing spaces is kept up to ".exe". Otherwise the first space-separated word is the
    // program, and ".exe" inside a folder name does not cut it.
    const Case cases[] = {
        {u"C:\\APPS\\EDIT.EXE %1"_s, u"C:\\APPS\\EDIT.EXE"_s},
        {u"c:\\apps\\edit.exe"_s, u"c:\\apps\\edit.exe"_s}, // nothing follows
        {u"C:\\PROGRA~1\\X.EXE /n %1"_s, u"C:\\PROGRA~1\\X.EXE"_s},
        {u"C:\\Program Files\\Tool.exe %1"_s, u"C:\\Program Files\\Tool.exe"_s},
        {u"\"C:\\Program Files\\Tool.exe\" \"%1\""_s, u"C:\\Program Files\\Tool.exe"_s},
        {u"/usr/bin/gedit %1"_s, u"/usr/bin/gedit"_s},
        {u"/usr/bin/gedit"_s, u"/usr/bin/gedit"_s},
        {u"\"/opt/my apps/edit\" --new %1"_s, u"/opt/my apps/edit"_s},
        {u"  /usr/bin/view   %1"_s, u"/usr/bin/view"_s},
        {u"/srv/a.exe.d/run %1"_s, u"/srv/a.exe.d/run"_s}, // ".exe" inside a folder name
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TATShell::ExtractProgramPath(c.command), c.program) << c.command.toStdString();
}

TEST_F(TATShellTest, AssociateWritesTheStoreLayoutAndReadsItBack)
{
    TATShell shell;
    setUpExplorerIdentity(shell);
    shell.Associate();

    Registry registry;
    const QString key = u"Win Tarn Zip Explorer"_s;
    const QString app = m_program;
    struct Expected
    {
        QString key;
        QString name;
        QString data;
    };
    // The extension's default value names the type key, and the type key's default value is
    // TypeName. ShowInNew adds ShellNew values, and ppAfter puts "%1" right after the program,
    // with each command's switch after it.
    const Expected values[] = {
        {u".zip"_s, QString(), key},
        {u".zip\\ShellNew"_s, u"Nullfile"_s, QString()},
        {key, QString(), u"Win Tarn File"_s},
        {key + u"\\ShellNew"_s, u"Nullfile"_s, QString()},
        {key + u"\\shell\\open\\command"_s, QString(), app + u" %1"_s},
        {key + u"\\DefaultIcon"_s, QString(), app},
        {key + u"\\shell\\Extract to ...\\command"_s, QString(), app + u" %1 /WT_EXTRACT"_s},
        {key + u"\\shell\\Add Files ...\\command"_s, QString(), app + u" %1 /WT_ADDFILES"_s},
        {key + u"\\shell\\Test Archive\\command"_s, QString(), app + u" %1 /WT_TEST"_s},
        {key + u"\\shell\\Fix Archive\\command"_s, QString(), app + u" %1 /WT_FIX"_s},
        {key + u"\\shell\\Update Date\\command"_s, QString(), app + u" %1 /WT_UPDATEDATE"_s},
    };
    for (const Expected& v : values) {
        EXPECT_TRUE(registry.valueExists(HKCR, v.key, v.name)) << v.key.toStdString();
        EXPECT_EQ(registry.readString(HKCR, v.key, v.name), v.data) << v.key.toStdString();
    }
    // QuickView is false, so no QuickView key is written.
    EXPECT_FALSE(registry.keyExists(HKCR, key + u"\\QuickView"_s));
    // Only the extension key and the type key exist at the top level, so nothing else was written.
    EXPECT_EQ(registry.subKeys(HKCR, QString()), (QStringList{u".zip"_s, key}));
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());

    TATShell reader;
    reader.setExtension(u"ZIP"_s);
    EXPECT_EQ(reader.KeyName, key);
    EXPECT_EQ(reader.TypeName, u"Win Tarn File"_s);
    EXPECT_EQ(reader.PathToApp, app);
    EXPECT_EQ(reader.IconPath, app);
    EXPECT_TRUE(reader.ShowInNew);
    EXPECT_FALSE(reader.QuickView);
    // Commands read back in caption order, each still ending with a comma.
    EXPECT_EQ(reader.ShellCommands, u"Add Files ...|/WT_ADDFILES,Extract to ...|/WT_EXTRACT,"
                                    "Fix Archive|/WT_FIX,Test Archive|/WT_TEST,"
                                    "Update Date|/WT_UPDATEDATE,"_s);
    EXPECT_EQ(reader.GetAssociatedProgram(), app);
    EXPECT_EQ(reader.GetTypeName(), u"Win Tarn File"_s);
    EXPECT_TRUE(reader.IsComplete());
}

TEST_F(TATShellTest, AssociateAlsoRegistersWithTheDesktopAndUnassociateRemovesIt)
{
    TATShell shell;
    setUpExplorerIdentity(shell);
    shell.Associate();

    // The file name is the key name lowercased with spaces turned into hyphens, after a fixed
    // prefix.
    const QString desktopFile = path(u"data/applications/wintarn-win-tarn-zip-explorer.desktop"_s);
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    // desktop-file-validate must be on the PATH, and the test waits up to 30 seconds for it.
    validate.start(u"desktop-file-validate"_s, {desktopFile});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    // Five actions, one per entry in kZipCommands.
    EXPECT_EQ(
        platform::DesktopEntry::fromFile(desktopFile).list(u"Desktop Entry"_s, u"Actions"_s).size(),
        5);
    EXPECT_EQ(platform::FileTypes::instance().defaultApplication(u"application/zip"_s).program,
              m_program);
    // The new-file template in the home Templates folder is named TypeName plus the extension.
    const QString templateFile = path(u"home/Templates/Win Tarn File.zip"_s);
    EXPECT_TRUE(QFileInfo::exists(templateFile));

    // Re-associating, as the explorer does at every start it was asked to, changes nothing.
    const QStringList before = dump(Registry());
    // Unlinking without removal and associating again must give the same store line for line.
    shell.Unassociate(false, false);
    shell.Associate();
    EXPECT_EQ(dump(Registry()), before);

    // A type written by the test itself must survive the full removal, which deletes only the
    // explorer's own keys.
    Registry().writeDefault(HKCR, u".txt"_s, u"txtfile"_s); // someone else's type stays
    shell.Unassociate(true, true);
    EXPECT_EQ(dump(Registry()), (QStringList{u".txt"_s, u".txt [] = txtfile"_s}));
    EXPECT_FALSE(QFileInfo::exists(desktopFile));
    EXPECT_FALSE(QFileInfo::exists(templateFile));
    EXPECT_NE(platform::FileTypes::instance().defaultApplication(u"application/zip"_s).program,
              m_program);
}

TEST_F(TATShellTest, UnassociateWithoutRemoveAllOnlyEmptiesTheLink)
{
    TATShell shell;
    setUpExplorerIdentity(shell);
    shell.Associate();
    QStringList expected = dump(Registry());
    // The expected dump is the associated store with only the extension's link value emptied, and
    // the type key and shell commands kept.
    const qsizetype link = expected.indexOf(u".zip [] = Win Tarn Zip Explorer"_s);
    ASSERT_GE(link, 0) << expected.join(u'\n').toStdString();
    expected[link] = u".zip [] = "_s;

    shell.Unassociate(false, false);
    EXPECT_EQ(dump(Registry()), expected);
    const auto mimeApps = platform::DesktopEntry::fromFile(path(u"config/mimeapps.list"_s));
    EXPECT_FALSE(mimeApps.contains(u"Default Applications"_s, u"application/zip"_s));
    EXPECT_TRUE(
        QFileInfo::exists(path(u"data/applications/wintarn-win-tarn-zip-explorer.desktop"_s)));

    // The unlinked extension reads as unknown to the store: the desktop's name answers.
    TATShell reader;
    reader.setExtension(u".zip"_s);
    // Once the link value is empty the store gives no type name, so the desktop's MIME description
    // is returned.
    EXPECT_EQ(reader.GetTypeName(), u"Zip archive"_s);
}

TEST_F(TATShellTest, NothingIsWrittenForAnIncompleteIdentityOrAMissingProgram)
{
    TATShell shell;
    setUpExplorerIdentity(shell);
    // Without a TypeName the identity is incomplete, so Associate writes nothing and shows no box.
    shell.TypeName.clear();
    shell.Associate();
    EXPECT_TRUE(dump(Registry()).isEmpty());
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u"data/applications"_s) +
                                   u"/wintarn-win-tarn-zip-explorer.desktop"_s));

    setUpExplorerIdentity(shell);
    shell.PathToApp = path(u"bin/missing"_s);
    // Associate stays silent on the missing program, while WriteAssociation reports it in exactly
    // one plain box naming the path.
    shell.Associate(); // incomplete: silent
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());
    EXPECT_FALSE(shell.WriteAssociation());
    EXPECT_EQ(m_dialogs.boxTexts(),
              QStringList{u"Error: Program not found: "_s + path(u"bin/missing"_s)});
    ASSERT_EQ(m_dialogs.boxes().size(), 1);
    EXPECT_EQ(m_dialogs.boxes().constFirst().kind, BoxKind::Plain);
    EXPECT_TRUE(dump(Registry()).isEmpty());
}

TEST_F(TATShellTest, ShellCommandsRoundTripInRegistryOrder)
{
    struct Case
    {
        QString program;
        TParamPos position;
        QString testCommand; // what "Test Archive|/X" becomes
    };
    // ppAfter puts the switch after "%1" and ppBefore before it, and a program path containing a
    // space is written in quotes.
    const Case cases[] = {
        {u"C:\\P.EXE"_s, TParamPos::ppAfter, u"C:\\P.EXE %1 /X"_s},
        {u"C:\\P.EXE"_s, TParamPos::ppBefore, u"C:\\P.EXE /X %1"_s},
        {u"/opt/my apps/p"_s, TParamPos::ppAfter, u"\"/opt/my apps/p\" %1 /X"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testCommand.toStdString());
        Registry registry;
        // The registry file lasts for the whole test, so each case first removes "T" with its
        // subkeys to start clean.
        registry.deleteKey(HKCR, u"T"_s, true);
        registry.writeDefault(HKCR, u".t"_s, u"T"_s);
        // The open command is quoted the same way WriteShellCommand quotes, so the program read
        // back at PathToApp matches the case's program.
        registry.writeDefault(HKCR, u"T\\shell\\open\\command"_s,
                              c.program.contains(u' ') ? u'"' + c.program + u"\" %1"_s
                                                       : c.program + u" %1"_s);
        TATShell shell;
        shell.KeyName = u"T"_s;
        shell.ParamPos = c.position;
        shell.WriteShellCommand(c.program, u"Test Archive"_s, u"/X"_s);
        shell.WriteShellCommand(c.program, u"Fix Archive"_s, u"/Y"_s);
        // An empty switch gives a command equal to the open command.
        shell.WriteShellCommand(c.program, u"Plain"_s, QString());
        EXPECT_EQ(registry.readDefault(HKCR, u"T\\shell\\Test Archive\\command"_s), c.testCommand);
        EXPECT_EQ(registry.readDefault(HKCR, u"T\\shell\\Plain\\command"_s),
                  registry.readDefault(HKCR, u"T\\shell\\open\\command"_s));

        // "T" becomes ".t", which links to key "T", so the fields are loaded from what was just
        // written.
        shell.setExtension(u"T"_s);
        EXPECT_EQ(shell.PathToApp, c.program);
        // The command with an empty switch reads back as "Plain|".
        EXPECT_EQ(shell.ShellCommands, u"Fix Archive|/Y,Plain|,Test Archive|/X,"_s);
    }
}

TEST_F(TATShellTest, ReadingNeverCreatesKeys)
{
    Registry registry;
    // A type with a name but no open command, icon or shell key.
    registry.writeDefault(HKCR, u".foo"_s, u"FooType"_s);
    registry.writeDefault(HKCR, u"FooType"_s, u"Foo Document"_s);
    // ".dangling" names a type key that does not exist.
    registry.writeDefault(HKCR, u".dangling"_s, u"NoSuchType"_s);
    const QStringList before = dump(registry);

    TATShell shell;
    shell.setExtension(u".foo"_s);
    EXPECT_EQ(shell.GetAssociatedProgram(), QString());
    EXPECT_EQ(shell.GetTypeName(), u"Foo Document"_s);
    EXPECT_EQ(shell.KeyName, u"FooType"_s);
    EXPECT_TRUE(shell.IconPath.isEmpty());
    // Without a DefaultIcon an icon is still returned.
    EXPECT_FALSE(shell.GetIcon().isNull());
    // "." is what an empty extension becomes, so the empty case is covered too.
    for (const QString& extension : {u".dangling"_s, u".txt"_s, u".xyz123"_s, u"."_s}) {
        shell.setExtension(extension);
        shell.GetAssociatedProgram();
        shell.GetTypeName();
        shell.GetIcon();
    }
    shell.ListRegisteredExtensions();
    EXPECT_EQ(dump(registry), before);
}

TEST_F(TATShellTest, ExtensionsTheStoreDoesNotKnowAreAnsweredByTheDesktop)
{
    // The desktop entry and mimeapps.list make this program the default for text/plain. ".txt" is
    // not in the store, so the desktop answers.
    writeFile(path(u"data/applications/acme-edit.desktop"_s),
              "[Desktop Entry]\nType=Application\nName=Edit\nExec=/opt/acme/edit %f\n");
    writeFile(path(u"config/mimeapps.list"_s),
              "[Default Applications]\ntext/plain=acme-edit.desktop;\n");
    Registry registry;
    registry.writeDefault(HKCR, u".lnk1"_s, u"Gone"_s); // names a type key that is missing

    TATShell shell;
    shell.setExtension(u".txt"_s);
    EXPECT_EQ(shell.GetTypeName(), u"Plain text document"_s);
    // The program comes from the Exec line with its "%f" dropped.
    EXPECT_EQ(shell.GetAssociatedProgram(), u"/opt/acme/edit"_s);
    EXPECT_TRUE(shell.ReadAssociation());
    // With the answer from the desktop, KeyName holds the MIME type name.
    EXPECT_EQ(shell.KeyName, u"text/plain"_s);
    EXPECT_EQ(shell.TypeName, u"Plain text document"_s);
    EXPECT_EQ(shell.PathToApp, u"/opt/acme/edit"_s);
    EXPECT_FALSE(shell.GetIcon().isNull());

    // An extension known to neither the store nor the desktop clears the fields. Its type name is
    // the extension without its dot, in upper case, followed by " File".
    shell.setExtension(u"XYZ123"_s);
    EXPECT_FALSE(shell.ReadAssociation());
    EXPECT_TRUE(shell.KeyName.isEmpty() && shell.TypeName.isEmpty() && shell.PathToApp.isEmpty());
    EXPECT_EQ(shell.GetTypeName(), u"XYZ123 File"_s);
    EXPECT_EQ(shell.GetAssociatedProgram(), QString());
    EXPECT_FALSE(shell.GetIcon().isNull()); // the generic document icon

    shell.setExtension(u".lnk1"_s);
    // A link to a missing type key falls back the same way, giving "LNK1 File".
    EXPECT_EQ(shell.GetTypeName(), u"LNK1 File"_s);
}

TEST_F(TATShellTest, IconComesFromTheIconPathFile)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path(u"red.png"_s)));
    Registry registry;
    registry.writeDefault(HKCR, u".red"_s, u"RedType"_s);
    // The ",0" after the path is an icon index. The icon is loaded from the file part, and its
    // centre pixel must come out red.
    registry.writeDefault(HKCR, u"RedType\\DefaultIcon"_s, path(u"red.png"_s) + u",0"_s);

    TATShell shell;
    shell.setExtension(u".red"_s);
    const QImage shown = shell.GetIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::red));
}

TEST_F(TATShellTest, ListRegisteredExtensionsNamesTypesWithAProgramAndName)
{
    TATShell shell;
    setUpExplorerIdentity(shell);
    shell.Associate();
    Registry registry;
    registry.writeDefault(HKCR, u".foo"_s, u"FooType"_s); // no open command
    registry.writeDefault(HKCR, u"FooType"_s, u"Foo Document"_s);
    // The desktop's own default for text/plain makes ".txt" a registered extension too.
    writeFile(path(u"data/applications/acme-edit.desktop"_s),
              "[Desktop Entry]\nType=Application\nName=Edit\nExec=/opt/acme/edit %f\n");
    writeFile(path(u"config/mimeapps.list"_s),
              "[Default Applications]\ntext/plain=acme-edit.desktop;\n");

    TATShell lister;
    // ".foo" has no open command, so it is not listed. Type key names are never listed either, and
    // ".txt" comes only from the desktop default.
    const QStringList names = lister.ListRegisteredExtensions();
    EXPECT_TRUE(names.contains(u".zip"_s));
    EXPECT_TRUE(names.contains(u".txt"_s));
    EXPECT_FALSE(names.contains(u".foo"_s));
    EXPECT_FALSE(names.contains(u"FooType"_s));
    EXPECT_FALSE(names.contains(u"Win Tarn Zip Explorer"_s));
    EXPECT_EQ(names.count(u".zip"_s), 1);
    // The component describes the last name it looked at.
    EXPECT_FALSE(lister.Extension().isEmpty());
    // Every listed name must resolve to a program when set on a fresh shell.
    for (const QString& name : names) {
        TATShell check;
        check.setExtension(name);
        EXPECT_FALSE(check.PathToApp.isEmpty()) << name.toStdString();
    }
}

} // namespace
