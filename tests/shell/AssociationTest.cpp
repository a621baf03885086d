// The explorer's association with zip archives, switched on and off in the Configuration dialog,
// seen by the desktop's own tools in a sandbox: desktop-file-validate, xdg-mime and gio open (the
// program is a stand-in script that records how it was started), and the context-menu files of
// Dolphin and Nemo read back in their formats. Another program owned ".zip" before.

#include "ExplorerFixture.h"
#include "FileContents.h"
#include "explorer/ExplorerSettings.h"
#include "explorer/TOptionForm.h"
#include "platform/DesktopEntry.h"
#include "platform/Registry.h"
#include "shell/EmptyArchive.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;
using platform::DesktopEntry;
using platform::RegistryRoot;
using testsupport::ScopedEnvironment;

namespace {

constexpr auto HKCR = RegistryRoot::ClassesRoot;
const QString OurId = u"wintarn-win-tarn-zip-explorer"_s;
const QString OtherDesktopFile = u"[Desktop Entry]\nType=Application\nName=Other Zip\n"
                                 "Exec=/bin/true %f\nMimeType=application/zip;\n"_s;

struct Command
{
    QString menuText;
    QString parameter;
};
const QList<Command> Commands{{u"Extract to ..."_s, u"/WT_EXTRACT"_s},
                              {u"Add Files ..."_s, u"/WT_ADDFILES"_s},
                              {u"Test Archive"_s, u"/WT_TEST"_s},
                              {u"Fix Archive"_s, u"/WT_FIX"_s},
                              {u"Update Date"_s, u"/WT_UPDATEDATE"_s}};

using testsupport::readFile;
using testsupport::writeFile;

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll()).trimmed();
    return run;
}

class AssociationTest : public ExplorerFixture
{
protected:
    AssociationTest()
        : m_dataDirs("XDG_DATA_DIRS", QByteArray("/usr/share")),
          m_configDirs("XDG_CONFIG_DIRS", path(u"etc"_s).toUtf8()),
          m_desktop("XDG_CURRENT_DESKTOP", std::nullopt)
    {
        // The program: records its parameters, one a line.
        writeFile(m_program,
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + path(u"launched"_s).toUtf8() + "\"\n");
        QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner);
        platform::Registry().writeString(RegistryRoot::LocalMachine,
                                         ExplorerSettings::KeyFor(m_program), u"Current Version"_s,
                                         ProgramVersion);
        // The previous owner of ".zip", on the desktop and in the store.
        writeFile(path(u"data/applications/other-zip.desktop"_s), OtherDesktopFile.toUtf8());
        writeFile(path(u"config/mimeapps.list"_s),
                  "[Default Applications]\napplication/zip=other-zip.desktop\n");
        platform::Registry store;
        store.writeDefault(HKCR, u".zip"_s, u"OtherZip.Archive"_s);
        store.writeDefault(HKCR, u"OtherZip.Archive"_s, u"Other zip"_s);
        store.writeDefault(HKCR, u"OtherZip.Archive\\shell\\open\\command"_s, u"/bin/true %1"_s);
    }

    void setAssociated(bool associated)
    {
        m_dialogs.driveDialog([associated](QDialog& dialog) {
            EXPECT_TRUE(qobject_cast<TOptionForm*>(&dialog) != nullptr);
            dialog.findChild<QCheckBox*>(u"AssocBox"_s)->setChecked(associated);
            return int(QDialog::Accepted);
        });
        control<QAction>("Configuration1")->trigger();
    }

    static QString defaultForZip()
    {
        return runTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"application/zip"_s}).output;
    }

    ScopedEnvironment m_dataDirs, m_configDirs, m_desktop;
    const QString m_program = path(u"bin/wintarn"_s);
};

TEST_F(AssociationTest, OnAndOffAsTheDesktopSeesIt)
{
    newForm(m_program);
    setAssociated(true);
    const platform::Registry store;

    // The store: ".zip" is ours, the five commands carry the switch after the file, the
    // previous owner's type stays.
    EXPECT_EQ(store.readDefault(HKCR, u".zip"_s), u"Win Tarn Zip Explorer"_s);
    for (const Command& command : Commands)
        EXPECT_EQ(store.readDefault(HKCR, u"Win Tarn Zip Explorer\\shell\\"_s + command.menuText +
                                              u"\\command"_s),
                  m_program + u" %1 "_s + command.parameter);
    EXPECT_TRUE(store.keyExists(HKCR, u"OtherZip.Archive\\shell\\open\\command"_s));

    // The application entry passes the validator and is the default for zip archives.
    const QString desktopFile = path(u"data/applications/"_s + OurId + u".desktop"_s);
    const ToolRun validation = runTool(u"desktop-file-validate"_s, {desktopFile});
    EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
    EXPECT_EQ(validation.output, QString());
    EXPECT_EQ(defaultForZip(), OurId + u".desktop"_s);
    // The desktop was told: its cache of the applications folder lists us for zip archives.
    EXPECT_TRUE(readFile(path(u"data/applications/mimeinfo.cache"_s))
                    .contains((u"application/zip="_s).toUtf8()));
    EXPECT_TRUE(readFile(path(u"data/applications/mimeinfo.cache"_s))
                    .contains((OurId + u".desktop;"_s).toUtf8()));
    EXPECT_EQ(readFile(path(u"data/applications/other-zip.desktop"_s)), OtherDesktopFile.toUtf8());

    // Opening a zip archive on the desktop starts the program with it.
    const QString archive = makeExampleArchive(u"opened here.zip"_s);
    const ToolRun opened = runTool(u"gio"_s, {u"open"_s, archive});
    EXPECT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(path(u"launched"_s)) && waited.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_EQ(readFile(path(u"launched"_s)), archive.toUtf8() + '\n');

    // Dolphin's service menu: one executable file, one action per command.
    const QString serviceMenu = path(u"data/kio/servicemenus/"_s + OurId + u".desktop"_s);
    EXPECT_TRUE(QFileInfo(serviceMenu).permissions().testFlag(QFile::ExeOwner));
    const DesktopEntry menu = DesktopEntry::fromFile(serviceMenu);
    EXPECT_EQ(menu.value(u"Desktop Entry"_s, u"Type"_s), u"Service"_s);
    EXPECT_TRUE(menu.list(u"Desktop Entry"_s, u"MimeType"_s).contains(u"application/zip"_s));
    const QStringList actions = menu.list(u"Desktop Entry"_s, u"Actions"_s);
    ASSERT_EQ(actions.size(), Commands.size());
    // Nemo: one action file per command, the file's path passed quoted.
    const QString nemoFolder = path(u"data/nemo/actions/"_s);
    for (qsizetype i = 0; i < Commands.size(); ++i) {
        const QString group = u"Desktop Action "_s + actions[i];
        EXPECT_EQ(menu.value(group, u"Name"_s), Commands[i].menuText);
        EXPECT_EQ(DesktopEntry::splitExec(menu.value(group, u"Exec"_s)),
                  (QStringList{m_program, u"%f"_s, Commands[i].parameter}));

        const DesktopEntry nemo =
            DesktopEntry::fromFile(nemoFolder + OurId + u'-' + actions[i] + u".nemo_action"_s);
        const QString action = u"Nemo Action"_s;
        EXPECT_EQ(nemo.value(action, u"Name"_s), Commands[i].menuText);
        EXPECT_EQ(DesktopEntry::splitExec(nemo.value(action, u"Exec"_s)),
                  (QStringList{m_program, u"%F"_s, Commands[i].parameter}));
        EXPECT_EQ(nemo.value(action, u"Selection"_s), u"s"_s);
        EXPECT_EQ(nemo.list(action, u"Mimetypes"_s), QStringList{u"application/zip"_s});
        EXPECT_EQ(nemo.value(action, u"Quote"_s), u"double"_s);
    }
    EXPECT_EQ(QDir(nemoFolder).entryList(QDir::Files).size(), Commands.size());

    // "New" on the desktop makes an empty archive the program opens as one.
    const QString newArchive = path(u"home/Templates/Win Tarn File.zip"_s);
    EXPECT_TRUE(shell::IsEmptyArchive(newArchive));

    // Off again: the whole ".zip" key goes, whatever else was below it, and every file we wrote.
    store.writeString(HKCR, u".zip\\OpenWithProgids"_s, u"OtherZip.Archive"_s, QString());
    setAssociated(false);
    EXPECT_FALSE(store.keyExists(HKCR, u".zip"_s));
    EXPECT_FALSE(store.keyExists(HKCR, u"Win Tarn Zip Explorer"_s));
    EXPECT_TRUE(store.keyExists(HKCR, u"OtherZip.Archive"_s));
    EXPECT_NE(defaultForZip(), OurId + u".desktop"_s);
    for (const QString& gone : {desktopFile, serviceMenu, newArchive})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_TRUE(QDir(nemoFolder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(readFile(path(u"data/applications/other-zip.desktop"_s)), OtherDesktopFile.toUtf8());
}

} // namespace
