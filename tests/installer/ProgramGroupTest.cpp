// What an install leaves besides the files: the group as an XDG menu folder with its shortcuts,
// the uninstall entry and the removal log; and a second run that finds the first.

#include "installer/ProgramGroup.h"

#include "InstallerFixture.h"
#include "installer/Remover.h"
#include "installer/TNimbiWizard.h"
#include "installer/TWelcomeDlg.h"
#include "platform/DesktopEntry.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using platform::ProfileFile;
using platform::Registry;
using platform::RegistryRoot;

namespace {

// Runs a checker program; its output when it fails.
QString Check(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Channels are merged, so the returned text holds both the standard output and the error
    // output of the checker.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait is capped at 30 s, and a hang is returned as failure text instead of blocking the
    // test.
    if (!process.waitForFinished(30000)) return program + u" did not finish"_s;
    const QString output = QString::fromUtf8(process.readAll());
    // A nonzero exit with no output still returns nonempty text, because callers treat an empty
    // string as a pass.
    if (process.exitCode() != 0) return output.isEmpty() ? u"failed"_s : output;
    // The validator's warnings count as failures too; hints do not.
    return output.contains(u": warning:"_s) || output.contains(u": error:"_s) ? output : QString();
}

} // namespace

// Adds a product and a scripted install run to InstallerFixture. Each test gets a new fixture, so
// its home, menus and registry file live in a fresh root.
class ProgramGroupTest : public InstallerFixture
{
protected:
    void makeProduct()
    {
        makeInstallLibrary({{u"tool"_s, "#!/bin/sh\necho tool\n"},
                            {u"help.txt"_s, "Help.\n"},
                            {u"data.bin"_s, QByteArray(1000, '\1')}});
        // The program goes in again as a program (zip keeps the permission bits).
        const QString program = root() + u"/program/tool"_s;
        // zip -q runs quietly and -j drops the folder part, so the stored name is "tool". This
        // replaces the entry ArchiveMaker wrote with one that carries the owner execute bit.
        writeFile(program, "#!/bin/sh\necho tool\n");
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        ASSERT_EQ(QProcess::execute(QStringLiteral(ZIP_PROGRAM),
                                    {u"-qj"_s, setupFolder() + u"/install.lib"_s, program}),
                  0);
        // MainEXE uses a Windows separator, and DestDir is overwritten on the install page. File0
        // and File1 carry a shortcut title and File2 has none, which is why exactly two .desktop
        // files are expected later.
        writeFile(
            setupFolder() + u"/setup.inf"_s,
            "[Product]\nName=Tool\nVersion=2.0\nVendor=Acme\nMainEXE=bin\\tool\n"
            "ProgGroup=Acme Tools\nDestDir=/placeholder\n"
            "[InstallFiles]\nFile0=tool,Tool\nFile1=help.txt,Tool Help,extra\nFile2=data.bin\n");
    }
    QString destination() const { return home() + u"/Programs/Tool"_s; }

    // Next through every page into destination(), Yes to the shortcuts, Exit at the end.
    int install(QStringList* setupTypes = nullptr)
    {
        // The handler is assigned rather than replaced, because m_installed refers to m_dialogs.
        // Box texts and queued answers from an earlier run start empty again.
        m_dialogs = testsupport::RecordingDialogHandler();
        // One Yes, which answers the group-icons question.
        m_dialogs.answerBoxes({platform::BoxAnswer::Yes});
        // Ten handlers are queued so that every wizard page the run shows finds one. Each handler
        // accepts its page.
        for (int i = 0; i < 10; ++i)
            m_dialogs.driveDialog([this, setupTypes](QDialog& page) {
                // The welcome page's SetupType1 label is recorded only when a list is passed; the
                // second-run test reads it.
                if (setupTypes && page.objectName() == "TWelcomeDlg"_L1)
                    setupTypes->append(page.findChild<QLabel*>(u"SetupType1"_s)->text());
                // The path is typed only where the page has an InstallEdit and it is enabled.
                if (auto* edit = page.findChild<QLineEdit*>(u"InstallEdit"_s);
                    edit && edit->isEnabled())
                    edit->setText(destination());
                return int(QDialog::Accepted);
            });
        TNimbiWizard wizard(setupFolder());
        return wizard.FormCreate();
    }
};

TEST_F(ProgramGroupTest, InstallLeavesAValidMenuGroupTheUninstallEntryAndTheRemovalLog)
{
    makeProduct();
    ASSERT_EQ(install(), 0);
    // The only box is the group-icons prompt, built from Name and ProgGroup in setup.inf.
    EXPECT_EQ(m_dialogs.boxTexts(),
              QStringList{u"Create group folder icons for Tool in Acme Tools?"_s});

    // The shortcuts, one per described file, in the group's folder.
    const QString programs = home() + u"/.local/share/applications"_s;
    // The shortcut files are named after the titles given in the File entries.
    EXPECT_EQ(tree(programs), (QStringList{u"Acme Tools/"_s, u"Acme Tools/Tool Help.desktop"_s,
                                           u"Acme Tools/Tool.desktop"_s}));
    const auto tool = platform::DesktopEntry::fromFile(programs + u"/Acme Tools/Tool.desktop"_s);
    // The program is run directly from the destination, while help.txt is opened through xdg-open.
    EXPECT_EQ(platform::DesktopEntry::splitExec(tool.value(u"Desktop Entry"_s, u"Exec"_s)),
              QStringList{destination() + u"/tool"_s});
    const auto help =
        platform::DesktopEntry::fromFile(programs + u"/Acme Tools/Tool Help.desktop"_s);
    EXPECT_EQ(platform::DesktopEntry::splitExec(help.value(u"Desktop Entry"_s, u"Exec"_s)),
              (QStringList{u"xdg-open"_s, destination() + u"/help.txt"_s}));

    // The menu that shows them as one submenu, in the layout xdg-desktop-menu writes.
    const QString menu = home() + u"/.config/menus/applications-merged/wintarn-acme-tools.menu"_s;
    const QString directory =
        home() + u"/.local/share/desktop-directories/wintarn-acme-tools.directory"_s;
    const QByteArray menuText = readFile(menu);
    // The <Filename> entries join the group folder and the title with a dash, the desktop-file ID
    // form for a file in a subfolder of applications.
    EXPECT_TRUE(menuText.contains("<Directory>wintarn-acme-tools.directory</Directory>"));
    EXPECT_TRUE(menuText.contains("<Filename>Acme Tools-Tool.desktop</Filename>"));
    EXPECT_TRUE(menuText.contains("<Filename>Acme Tools-Tool Help.desktop</Filename>"));
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
    // desktop-file-validate is required, but xmllint is optional: without it the menu's XML check
    // is skipped.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-utils is one of the build's packages";
    EXPECT_EQ(Check(validator, {programs + u"/Acme Tools/Tool.desktop"_s,
                                programs + u"/Acme Tools/Tool Help.desktop"_s, directory}),
              QString());
    if (!xmllint.isEmpty()) {
        EXPECT_EQ(Check(xmllint, {u"--noout"_s, menu}), QString());
    }

    // The uninstall entry: three values in this order.
    const Registry registry;
    const QString key = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool"_s;
    // valueNames is compared as an ordered list, so the write order DisplayName, UninstallString,
    // Path is part of what is checked.
    EXPECT_EQ(registry.valueNames(RegistryRoot::LocalMachine, key),
              (QStringList{u"DisplayName"_s, u"UninstallString"_s, u"Path"_s}));
    // The remover path in the data folder is followed by the destination, which is unquoted here
    // because the path has no space.
    EXPECT_EQ(registry.readString(RegistryRoot::LocalMachine, key, u"UninstallString"_s),
              home() + u"/.local/share/unwizard "_s + destination());
    EXPECT_EQ(registry.readString(RegistryRoot::LocalMachine, key, u"Path"_s), destination());

    // The removal log, sections and keys in the order written.
    const QString log = destination() + u"/unwizard.inf"_s;
    // The log's section is spelled Installfiles, unlike InstallFiles in setup.inf.
    EXPECT_EQ(ProfileFile::sectionNames(log),
              (QStringList{u"Product"_s, u"Remove"_s, u"Installfiles"_s}));
    EXPECT_EQ(ProfileFile::sectionKeys(log, u"Product"_s),
              (QStringList{u"Name"_s, u"Version"_s, u"Vendor"_s, u"MainEXE"_s}));
    // File count is 3 for the three described files, but only Link0 and Link1 exist because
    // data.bin has no title.
    EXPECT_EQ(ProfileFile::sectionKeys(log, u"Remove"_s),
              (QStringList{u"Destination directory"_s, u"Group Name"_s, u"File count"_s, u"Link0"_s,
                           u"Link1"_s}));
    const auto value = [&](const char* section, const char* name) {
        return ProfileFile::readString(log, QLatin1String(section), QLatin1String(name));
    };
    EXPECT_EQ(value("Product", "MainEXE"), u"bin\\tool"_s);
    EXPECT_EQ(value("Remove", "Group Name"), u"Acme Tools"_s);
    EXPECT_EQ(value("Remove", "File count"), u"3"_s);
    // The InstallFiles line is copied verbatim, third field included.
    EXPECT_EQ(value("Installfiles", "File1"), u"help.txt,Tool Help,extra"_s);
    EXPECT_EQ(value("Remove", "Link1"), programs + u"/Acme Tools/Tool Help.desktop"_s);
}

TEST_F(ProgramGroupTest, ASecondRunFindsTheFirstInstallation)
{
    makeProduct();
    QStringList types;
    ASSERT_EQ(install(&types), 0);
    ASSERT_EQ(install(&types), 0);
    // A fresh install shows Installation, and the second run, finding the first installation,
    // shows Update.
    EXPECT_EQ(types, (QStringList{u"Installation"_s, u"Update"_s}));
}

TEST_F(ProgramGroupTest, GroupListHasDeeperFoldersFirstThenTheProposedGroup)
{
    const QString programs = root() + u"/programs"_s;
    for (const char* folder :
         {"Accessories/Games", "Startup", ".hidden", "Accessories/Games/Cards"})
        QDir().mkpath(programs + u'/' + QLatin1String(folder));
    writeFile(programs + u"/loose.desktop"_s, "");
    // In the expected list each folder follows its subfolders, deepest first, and top folders are
    // in name order. .hidden and loose.desktop are left out, and the proposed group comes last.
    EXPECT_EQ(ProgramGroup::FillGroupList(programs, u"Tools"_s),
              (QStringList{u"Accessories/Games/Cards"_s, u"Accessories/Games"_s, u"Accessories"_s,
                           u"Startup"_s, u"Tools"_s}));
}

TEST(ProgramGroupNames, UninstallCommandAndMenuIds)
{
    EXPECT_EQ(ProgramGroup::UninstallCommand(u"/home/a/.local/share"_s, u"/opt/tool"_s),
              u"/home/a/.local/share/unwizard /opt/tool"_s);
    // Quotes are added only for a destination containing a space. The trailing slash of "/w/" is
    // not doubled.
    EXPECT_EQ(ProgramGroup::UninstallCommand(u"/w/"_s, u"/opt/Tarn Notes"_s),
              u"/w/unwizard \"/opt/Tarn Notes\""_s);
    // The group name is lowercased and its space becomes a dash.
    EXPECT_EQ(ProgramGroup::MenuId(u"Acme Tools"_s), u"wintarn-acme-tools"_s);
    // The Ü gives no letter, "/" becomes a dash and the trailing "!" leaves nothing behind.
    EXPECT_EQ(ProgramGroup::MenuId(u"Ütil/Games!"_s), u"wintarn-til-games"_s);
    // When no letters remain, the ID falls back to wintarn-group.
    EXPECT_EQ(ProgramGroup::MenuId(u"!!"_s), u"wintarn-group"_s);
}

TEST_F(ProgramGroupTest, TheUninstallEntrysRemoverTakesAwayAllButTheUsersOwnFiles)
{
    makeProduct();
    // The remover built beside the tests goes into the setup folder, so the install has one to
    // place in ~/.local/share.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u"/unwizard"_s,
                            setupFolder() + u"/unwizard"_s));
    // A snapshot before installing, so that after removal only the folders left behind, the shared
    // remover and the registry file may differ.
    const QStringList before = tree(home());
    ASSERT_EQ(install(), 0);
    const QString remover = home() + u"/.local/share/unwizard"_s;
    EXPECT_TRUE(QFileInfo(remover).isExecutable());
    const QString command = Registry().readString(
        RegistryRoot::LocalMachine,
        u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool"_s, u"UninstallString"_s);
    EXPECT_EQ(platform::DesktopEntry::splitExec(command), (QStringList{remover, destination()}));

    // No to the question changes nothing; Yes removes.
    m_dialogs = testsupport::RecordingDialogHandler();
    // No answer is queued, which the test treats as No: the result is Declined and the files stay.
    EXPECT_EQ(Remover::Run(destination()), Remover::Result::Declined);
    EXPECT_TRUE(QFileInfo::exists(destination() + u"/tool"_s));
    m_dialogs.answerBoxes({platform::BoxAnswer::Yes});
    EXPECT_EQ(Remover::Run(destination()), Remover::Result::Removed);
    EXPECT_EQ(m_dialogs.boxTexts().last(), u"Tool was removed."_s);
    QStringList after = tree(home());
    after.removeAll(u".local/share/unwizard"_s); // the remover stays for other products
    after.removeAll(u".config/wintarn/registry.db"_s);
    // These folders remain as parents of the remover and the registry file, which both outlive the
    // product.
    const QStringList left{u".config/"_s, u".config/wintarn/"_s, u".local/"_s, u".local/share/"_s};
    EXPECT_EQ(after, before + left);
    EXPECT_FALSE(
        Registry().keyExists(RegistryRoot::LocalMachine,
                             u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool"_s));

    // Installed again, with a file of the user's own in the destination: that file stays.
    m_dialogs = testsupport::RecordingDialogHandler();
    ASSERT_EQ(install(), 0);
    // Removal must keep files it did not install, so only this file should remain. The
    // applications folder must be empty again, group folder included.
    writeFile(destination() + u"/my notes.txt"_s, "mine");
    m_dialogs.answerBoxes({platform::BoxAnswer::Yes});
    EXPECT_EQ(Remover::Run(destination()), Remover::Result::Removed);
    EXPECT_EQ(tree(destination()), QStringList{u"my notes.txt"_s});
    EXPECT_EQ(tree(home() + u"/.local/share/applications"_s), QStringList());
}
