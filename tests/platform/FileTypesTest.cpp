/*
 * Tests FileTypes, which finds type names, icons and default applications from file names and
 * writes and removes desktop associations following the XDG rules. DesktopFixture points HOME and
 * the XDG data and config variables at folders of a temporary directory, keeps /usr/share for the
 * MIME database, and clears the current desktop. The tests write desktop entries and mimeapps.list
 * files there and query the FileTypes singleton. The association tests check the files that are
 * written with the desktop-file-validate tool and by parsing them back with DesktopEntry.
 */
#include "platform/FileTypes.h"

#include "FileContents.h"
#include "QtPrinters.h"
#include "ScopedEnvironment.h"
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using platform::DesktopApplication;
using platform::DesktopAssociation;
using platform::DesktopEntry;
using platform::FileTypes;
using testsupport::ScopedEnvironment;

namespace {

// QTemporaryDir replaces the trailing XXXXXX with random characters. WINTARN_TEST_TMP, when set,
// moves the folders below a base that is created first.
QString temporaryTemplate()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + u"/filetypes-XXXXXX"_s;
    QDir().mkpath(base);
    return base + u"/filetypes-XXXXXX"_s;
}

using testsupport::readFile;
using testsupport::writeFile;

// The desktop's folders moved to a temp folder; the system's data folder stays readable
// because the MIME database lives there.
class DesktopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Each variable points at a fresh folder under the temporary directory. The
        // ScopedEnvironment objects are kept in m_environment for the whole test.
        const auto set = [this](const char* name, const QString& sub) {
            const QString path = m_dir.filePath(sub);
            QDir().mkpath(path);
            m_environment.push_back(std::make_unique<ScopedEnvironment>(name, path.toUtf8()));
        };
        set("HOME", u"home"_s);
        set("XDG_DATA_HOME", u"data"_s);
        set("XDG_CONFIG_HOME", u"config"_s);
        set("XDG_CONFIG_DIRS", u"etc"_s);
        m_environment.push_back(
            std::make_unique<ScopedEnvironment>("XDG_DATA_DIRS", QByteArray("/usr/share")));
        // std::nullopt clears the variable, so only the plain mimeapps.list applies until a test
        // names a desktop.
        m_environment.push_back(
            std::make_unique<ScopedEnvironment>("XDG_CURRENT_DESKTOP", std::nullopt));
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // An application in the user's applications folder.
    void installApplication(const QString& id, const QString& exec, const QString& extra = {})
    {
        // extra is appended after the Exec line, so callers can pass MimeType= or Hidden= lines,
        // each ending in a newline.
        writeFile(path(u"data/applications/"_s + id),
                  (u"[Desktop Entry]\nType=Application\nName="_s + id + u"\nExec="_s + exec +
                   u'\n' + extra)
                      .toUtf8());
    }

    // m_dir is declared before m_environment, so it is built first and destroyed last, after every
    // variable object.
    QTemporaryDir m_dir{temporaryTemplate()};
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
};

using FileTypesTest = DesktopFixture;

TEST_F(FileTypesTest, TypeNamesComeFromTheNameNotTheContents)
{
    // A zip archive named as text and a PDF without extension: only the names count.
    writeFile(path(u"really-a-zip.txt"_s), QByteArray("PK\x03\x04", 4) + QByteArray(40, '\0'));
    // Neither file is read for its type: the expectations depend on the name alone.
    writeFile(path(u"pdf-without-extension"_s), "%PDF-1.4\n");
    struct Case
    {
        QString name;
        QString typeName;
    };
    const Case cases[] = {
        {path(u"really-a-zip.txt"_s), u"Plain text document"_s},
        {path(u"pdf-without-extension"_s), QString()},
        {u"/no/such/folder/archive.ZIP"_s, u"Zip archive"_s},
        {u"data.xyz123"_s, QString()}, // unknown: the caller builds "XYZ123 File"
        {u"x.bin"_s, QString()},       // octet-stream's own "unknown" is no name either
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTypes::instance().typeNameFor(c.name), c.typeName) << c.name.toStdString();
    // The extension is accepted with or without its leading dot.
    EXPECT_EQ(FileTypes::instance().typeNameForExtension(u".txt"_s), u"Plain text document"_s);
    EXPECT_EQ(FileTypes::instance().typeNameForExtension(u"zip"_s), u"Zip archive"_s);
}

TEST_F(FileTypesTest, IconsAreSharedPerTypeAndComeFromTheTheme)
{
    FileTypes& types = FileTypes::instance();
    // Icons are stored once per type and handed out by index. The same type gives the same index
    // whatever its folder or letter case, and an index outside the store gives a null icon.
    const int text = types.iconIndexFor(u"a.txt"_s);
    EXPECT_EQ(types.iconIndexFor(u"/elsewhere/B.TXT"_s), text);
    EXPECT_NE(types.iconIndexFor(u"c.zip"_s), text);
    EXPECT_FALSE(types.icon(text).isNull());
    EXPECT_FALSE(types.iconFor(u"unknown.xyz123"_s).isNull());
    EXPECT_FALSE(types.folderIcon().isNull());
    EXPECT_FALSE(types.folderIcon(true).isNull());
    EXPECT_EQ(types.folderIconIndex(), types.folderIconIndex());
    EXPECT_TRUE(types.icon(-1).isNull());
    EXPECT_TRUE(types.icon(1 << 20).isNull());
    // Real theme icons, not the style's stand-in: the theme knows their names.
    EXPECT_FALSE(QIcon::themeName().isEmpty());
    EXPECT_TRUE(QIcon::hasThemeIcon(u"folder"_s));
    EXPECT_TRUE(QIcon::hasThemeIcon(u"text-x-generic"_s));
}

TEST_F(FileTypesTest, DefaultApplicationFollowsTheXdgRules)
{
    // The quoted program path holds a blank, so the quotes must keep it as one word when the
    // program is taken from Exec.
    installApplication(u"acme-edit.desktop"_s, u"\"/opt/acme tools/edit\" --new %f"_s);
    installApplication(u"acme-view.desktop"_s, u"sh -c true %f"_s,
                       u"MimeType=application/x-7z-compressed;\n"_s);
    installApplication(u"acme-hidden.desktop"_s, u"/bin/true %f"_s, u"Hidden=true\n"_s);
    // The first default is not installed and the second is Hidden, so both must be skipped and
    // acme-edit.desktop chosen. The removal hides acme-view.desktop, even though its MimeType=
    // line lists 7z.
    writeFile(path(u"config/mimeapps.list"_s),
              "[Default Applications]\n"
              "text/plain=not-installed.desktop;acme-hidden.desktop;acme-edit.desktop;\n"
              "[Removed Associations]\n"
              "application/x-7z-compressed=acme-view.desktop;\n");

    FileTypes& types = FileTypes::instance();
    const DesktopApplication edit = types.defaultApplication(u"text/plain"_s);
    EXPECT_EQ(edit.desktopId, u"acme-edit.desktop"_s);
    EXPECT_EQ(edit.program, u"/opt/acme tools/edit"_s);
    EXPECT_EQ(edit.desktopFile, path(u"data/applications/acme-edit.desktop"_s));
    // CSV has no handler of its own: its parent type text/plain answers. A C source has one,
    // and it wins over the parent's default.
    installApplication(u"acme-cc.desktop"_s, u"/usr/bin/cc-edit %f"_s,
                       u"MimeType=text/x-csrc;\n"_s);
    EXPECT_EQ(types.defaultProgramFor(u"table.csv"_s), u"/opt/acme tools/edit"_s);
    EXPECT_EQ(types.defaultProgramFor(u"main.c"_s), u"/usr/bin/cc-edit"_s);
    // The removed association hides the only handler of 7z.
    EXPECT_FALSE(types.defaultApplication(u"application/x-7z-compressed"_s).isValid());

    // Without the removal the handler is found through its MimeType= alone, and the
    // program of a bare command name is found on PATH.
    QFile::remove(path(u"config/mimeapps.list"_s));
    EXPECT_EQ(types.defaultApplication(u"application/x-7z-compressed"_s).program,
              QStandardPaths::findExecutable(u"sh"_s));

    // The desktop's own list beats the plain one.
    installApplication(u"acme-other.desktop"_s, u"/usr/bin/other %f"_s);
    writeFile(path(u"config/mimeapps.list"_s),
              "[Default Applications]\ntext/plain=acme-edit.desktop;\n");
    writeFile(path(u"config/test-mimeapps.list"_s),
              "[Default Applications]\ntext/plain=acme-other.desktop;\n");
    // With XDG_CURRENT_DESKTOP set to Test, test-mimeapps.list is read before mimeapps.list, so
    // acme-other.desktop wins.
    ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", QByteArray("Test"));
    EXPECT_EQ(types.defaultApplication(u"text/plain"_s).program, u"/usr/bin/other"_s);
}

// Runs the validator on one desktop file with stdout and stderr merged. It returns -1 if the tool
// does not finish within 30 seconds or never starts; otherwise it returns the exit code and fills
// output.
int validate(const QString& desktopFile, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"desktop-file-validate"_s, {desktopFile});
    if (!process.waitForFinished(30000)) return -1;
    *output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

TEST_F(FileTypesTest, AssociationIsWrittenForTheDesktopAndRemoved)
{
    // A comment and another type's default that must survive both registering and unregistering.
    writeFile(path(u"config/mimeapps.list"_s), "# mine\n[Default Applications]\n"
                                               "text/plain=vim.desktop;\n");
    // The program path holds a blank, so it must be quoted in every Exec line that is written.
    const QString program = path(u"my apps/wintarn"_s);
    writeFile(program, "#!/bin/sh\n");
    DesktopAssociation association;
    association.extension = u".ZIP"_s;
    association.keyName = u"Win Tarn Zip Explorer"_s;
    association.typeName = u"Win Tarn File"_s;
    association.program = program;
    association.iconPath = program;
    association.showInNew = true;
    // The third field decides where the file goes: true puts %f before the parameter and false
    // puts it after, as the Exec checks below expect.
    association.actions = {{u"Extract to ..."_s, u"/WT_EXTRACT"_s, true},
                           {u"Test Archive"_s, u"/WT_TEST"_s, false}};

    FileTypes& types = FileTypes::instance();
    ASSERT_TRUE(types.registerAssociation(association));
    // The id is built from the key name, lower case with dashes between words, behind a prefix.
    // The action ids are built from the captions ("Extract to ..." gives extract-to).
    const QString id = u"wintarn-win-tarn-zip-explorer.desktop"_s;
    EXPECT_EQ(FileTypes::desktopIdFor(association.keyName), id);
    const QString desktopFile = path(u"data/applications/"_s + id);
    QString complaints;
    // The validator must report no problem and print nothing, not even a warning.
    EXPECT_EQ(validate(desktopFile, &complaints), 0) << complaints.toStdString();
    EXPECT_EQ(complaints, QString());
    const QString text = QString::fromUtf8(readFile(desktopFile));
    // The ".ZIP" extension is mapped to the existing application/zip type, so no new type is made.
    EXPECT_TRUE(text.contains(u"MimeType=application/zip;\n"_s)) << text.toStdString();
    const QString quoted = u"\""_s + program + u'"';
    EXPECT_TRUE(text.contains(u"Exec="_s + quoted + u" %f\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Exec="_s + quoted + u" %f /WT_EXTRACT\n"_s));
    EXPECT_TRUE(text.contains(u"Exec="_s + quoted + u" /WT_TEST %f\n"_s));
    EXPECT_TRUE(text.contains(u"Actions=extract-to;test-archive;\n"_s));
    // The file managers' commands keep a program path with a blank whole, parameters on their side.
    const QString serviceMenu =
        path(u"data/kio/servicemenus/wintarn-win-tarn-zip-explorer.desktop"_s);
    EXPECT_EQ(
        DesktopEntry::splitExec(
            DesktopEntry::fromFile(serviceMenu).value(u"Desktop Action extract-to"_s, u"Exec"_s)),
        (QStringList{program, u"%f"_s, u"/WT_EXTRACT"_s}));
    // The per-action file for a test archive uses %F, and the parameter comes before it, as its
    // flag is false.
    const QString nemoAction =
        path(u"data/nemo/actions/wintarn-win-tarn-zip-explorer-test-archive.nemo_action"_s);
    EXPECT_EQ(DesktopEntry::splitExec(
                  DesktopEntry::fromFile(nemoAction).value(u"Nemo Action"_s, u"Exec"_s)),
              (QStringList{program, u"/WT_TEST"_s, u"%F"_s}));

    // The desktop now reports us, and the user's other lines are still there.
    EXPECT_EQ(types.defaultApplication(u"application/zip"_s).program, program);
    const QByteArray mimeApps = readFile(path(u"config/mimeapps.list"_s));
    // The new default must be added without rewriting the user's earlier lines, which stay at the
    // start of the file.
    EXPECT_TRUE(mimeApps.startsWith("# mine\n[Default Applications]\ntext/plain=vim.desktop;\n"))
        << mimeApps.toStdString();
    const QString templateFile = path(u"home/Templates/Win Tarn File.zip"_s);
    EXPECT_TRUE(QFileInfo(templateFile).isFile());
    // An archive with no entries: an empty file would be no zip archive to the file managers.
    EXPECT_EQ(readFile(templateFile), QByteArray("PK\x05\x06") + QByteArray(18, '\0'));

    // Dropping only the default keeps the application installed.
    ASSERT_TRUE(types.unregisterAssociation(association, false));
    const auto mimeAppsNow = platform::DesktopEntry::fromFile(path(u"config/mimeapps.list"_s));
    EXPECT_FALSE(mimeAppsNow.contains(u"Default Applications"_s, u"application/zip"_s));
    EXPECT_TRUE(QFileInfo::exists(desktopFile));
    EXPECT_TRUE(QFileInfo::exists(templateFile));

    // With true, every written file goes, and the id leaves mimeapps.list while the user's vim
    // line stays.
    ASSERT_TRUE(types.unregisterAssociation(association, true));
    for (const QString& gone : {desktopFile, templateFile, serviceMenu, nemoAction})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_FALSE(readFile(path(u"config/mimeapps.list"_s)).contains(id.toUtf8()));
    EXPECT_TRUE(readFile(path(u"config/mimeapps.list"_s)).contains("text/plain=vim.desktop;"));
}

TEST_F(FileTypesTest, UnknownExtensionGetsATypeOfItsOwnAndAFilledTemplateStays)
{
    // The templates folder is taken from user-dirs.dirs, with $HOME expanded to the fixture's
    // home.
    writeFile(path(u"config/user-dirs.dirs"_s), "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    const QString program = path(u"tool"_s);
    writeFile(program, "#!/bin/sh\n");
    DesktopAssociation association{u".xyz123"_s, u"Xyz Tool"_s, u"Xyz data"_s, program, QString(),
                                   {},           true};

    FileTypes& types = FileTypes::instance();
    // No MIME type knows .xyz123, so registering makes one of its own,
    // application/x-wintarn-xyz123, with a package file in data/mime/packages.
    ASSERT_TRUE(types.registerAssociation(association));
    const QString mimeType = u"application/x-wintarn-xyz123"_s;
    EXPECT_EQ(types.mimeTypeForAssociation(u".xyz123"_s), mimeType);
    const QString package = path(u"data/mime/packages/application-x-wintarn-xyz123.xml"_s);
    const QByteArray xml = readFile(package);
    EXPECT_TRUE(xml.contains("type=\"application/x-wintarn-xyz123\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.xyz123\"/>"));
    EXPECT_TRUE(xml.contains("<comment>Xyz data</comment>"));
    const QString desktopFile = path(u"data/applications/wintarn-xyz-tool.desktop"_s);
    QString complaints;
    EXPECT_EQ(validate(desktopFile, &complaints), 0) << complaints.toStdString();
    EXPECT_TRUE(readFile(desktopFile).contains("MimeType=application/x-wintarn-xyz123;\n"));
    // The new type must answer at once with the registered program.
    EXPECT_EQ(types.defaultApplication(mimeType).program, program);

    // The template is named by the type name plus the extension.
    const QString templateFile = path(u"home/Vorlagen/Xyz data.xyz123"_s);
    ASSERT_TRUE(QFileInfo(templateFile).isFile());
    // A template whose contents the user changed survives unregistering, while the package and the
    // desktop file are removed.
    writeFile(templateFile, "the user's own template");
    ASSERT_TRUE(types.unregisterAssociation(association, true));
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_FALSE(QFileInfo::exists(desktopFile));
    EXPECT_EQ(readFile(templateFile), "the user's own template");
}

} // namespace
