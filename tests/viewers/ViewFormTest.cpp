// The View dialog and the component that runs it: the remembered program list, the found
// associated program in the first choice's text, and what Ok hands back.

#include "QtPrinters.h"
#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"
#include "ScopedEnvironment.h"
#include "platform/Registry.h"
#include "viewers/TViewForm.h"
#include "viewers/tAssocViewer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using platform::Registry;
using platform::RegistryRoot;
using testsupport::ScopedEnvironment;
using viewers::tAssocViewer;
using viewers::TViewForm;
using viewers::tViewType;

namespace {

// Tests the View dialog against a fake desktop built for each test. SetUp points the XDG variables
// into the scratch folder, makes two executable scripts, and declares one of them the default
// application for text/plain through a desktop entry and mimeapps.list. The first test seeds the
// Viewers key with a program list, checks what TViewForm offers, then checks what it writes back
// once destroyed. The second test runs tAssocViewer.Execute with a queued dialog answer and checks
// the choice it hands back.
constexpr auto LocalMachine = RegistryRoot::LocalMachine;
const QString kSettings = u"SOFTWARE\\wintarn"_s;
const QString kViewers = kSettings + u"\\Viewers"_s;

// This builds the QTemporaryDir template; WINTARN_TEST_TMP, when set, is created first and used as
// the parent folder.
QString temporaryTemplate()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + u"/viewform-XXXXXX"_s;
    QDir().mkpath(base);
    return base + u"/viewform-XXXXXX"_s;
}

class ViewFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The overrides are kept in the fixture so they last as long as it does; m_environment is
        // declared before m_registry, so it is destroyed after it.
        const auto set = [this](const char* name, const QByteArray& value) {
            m_environment.push_back(std::make_unique<ScopedEnvironment>(name, value));
        };
        set("XDG_DATA_HOME", path(u"data"_s).toUtf8());
        set("XDG_CONFIG_HOME", path(u"config"_s).toUtf8());
        set("XDG_DATA_DIRS", "/usr/share");
        makeProgram(u"Viewer-B"_s);
        makeProgram(u"apps/recorder"_s);
        // The entry goes under data/applications, which XDG_DATA_HOME now points to. Exec gives
        // the script's full path followed by the %f file field code.
        write(u"data/applications/recorder.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" +
                  path(u"apps/recorder"_s).toUtf8() + " %f\nMimeType=text/plain;\n");
        write(u"config/mimeapps.list"_s, "[Default Applications]\ntext/plain=recorder.desktop\n");
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        // Parent folders are created first, so nested names such as config/mimeapps.list can be
        // written. A failed ASSERT only leaves this helper.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void makeProgram(const QString& name) const
    {
        write(name, "#!/bin/sh\n");
        // The owner's execute bit makes the script count as an existing program.
        QFile(path(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString viewerValue(int index) const
    {
        return m_registry.readString(LocalMachine, kViewers, u"Viewer"_s + QString::number(index));
    }

    QTemporaryDir m_dir{temporaryTemplate()};
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
    Registry m_registry{m_dir.filePath(u"registry.db"_s)};
    testsupport::RecordingDialogHandler m_dialogs;
    testsupport::ScopedDialogHandler m_installed{m_dialogs};
};

TEST_F(ViewFormTest, OffersTheRememberedProgramsThatStillExist)
{
    // This stores six values: a duplicate Viewer-B, a path that does not exist, a bare "sh", and
    // at index 5 an entry past the stored count.
    const QStringList stored{
        path(u"Viewer-B"_s), path(u"gone"_s),          u"sh"_s,
        path(u"Viewer-B"_s), path(u"apps/recorder"_s), path(u"beyond-the-count"_s)};
    for (int i = 0; i < stored.size(); ++i)
        m_registry.writeString(LocalMachine, kViewers, u"Viewer"_s + QString::number(i), stored[i]);
    // A default of "4" means the list runs from Viewer0 to Viewer4, so Viewer5 is never read.
    m_registry.writeDefault(LocalMachine, kViewers, u"4"_s);
    m_registry.writeString(LocalMachine, kViewers, u"Current"_s, u"typed"_s);
    m_registry.writeInteger(LocalMachine, kViewers, u"Type"_s, 2);
    {
        TViewForm form(m_registry, kViewers);
        // Sorted without regard to case, duplicates and missing programs dropped.
        EXPECT_EQ(form.Programs(),
                  (QStringList{path(u"apps/recorder"_s), path(u"Viewer-B"_s), u"sh"_s}));
        EXPECT_EQ(form.ProgramText(), u"typed"_s);
        EXPECT_EQ(form.Using(), 2);
        // The form writes these choices back when it is destroyed at the end of the block.
        form.setProgramText(path(u"Viewer-B"_s));
        form.findChild<QRadioButton*>(u"AssocBtn"_s)->setChecked(true);
    }
    // The text goes on top, in its own letter case; the count is the list's size minus 1.
    EXPECT_EQ(m_registry.readDefault(LocalMachine, kViewers), u"3"_s);
    EXPECT_EQ(viewerValue(0), path(u"Viewer-B"_s));
    EXPECT_EQ(viewerValue(1), path(u"apps/recorder"_s));
    EXPECT_EQ(viewerValue(3), u"sh"_s);
    EXPECT_EQ(m_registry.readString(LocalMachine, kViewers, u"Current"_s), path(u"Viewer-B"_s));
    // The associated-program choice is stored as Type 0, where the seeded 2 had come back from
    // Using().
    EXPECT_EQ(m_registry.readInteger(LocalMachine, kViewers, u"Type"_s, -1), 0);

    TViewForm fresh(m_registry, kViewers);
    EXPECT_EQ(fresh.Programs().size(), 3);
    EXPECT_EQ(fresh.Using(), 0);
}

TEST_F(ViewFormTest, ExecuteNamesTheAssociatedProgramAndReturnsTheChoice)
{
    struct Case
    {
        QString file;
        QString firstChoice;
    };
    // The .txt file resolves through mimeapps.list to the recorder entry, whose name appears in
    // capitals; an unknown extension shows NONE.
    const Case cases[] = {
        {u"DOCS/readme.txt"_s, u"&Assocciated program (RECORDER)"_s},
        {u"data.xyzzy"_s, u"&Assocciated program (NONE)"_s},
    };
    for (const Case& c : cases) {
        tAssocViewer viewer(m_registry, kSettings);
        EXPECT_EQ(viewer.ViewType, tViewType::vtInternal);
        viewer.Filename = c.file;
        viewer.Caption = u"View x"_s;
        viewer.UserProgram = u"fallback"_s;
        viewer.HelpButton = false;
        QString firstChoice, caption, program;
        bool helpShown = true;
        // The callback records what the dialog shows on opening, then picks Viewer-B with the
        // user-program choice and clicks Ok.
        m_dialogs.driveDialog([&](QDialog& dialog) {
            firstChoice = dialog.findChild<QRadioButton*>(u"AssocBtn"_s)->text();
            caption = dialog.windowTitle();
            helpShown = !dialog.findChild<QPushButton*>(u"HelpBtn"_s)->isHidden();
            program = dialog.findChild<QComboBox*>(u"Edit1"_s)->currentText();
            dialog.findChild<QComboBox*>(u"Edit1"_s)->setCurrentText(path(u"Viewer-B"_s));
            dialog.findChild<QRadioButton*>(u"ViewerBtn"_s)->setChecked(true);
            dialog.findChild<QPushButton*>(u"OkBtn"_s)->click();
            return int(QDialog::Accepted);
        });
        // On acceptance the user-program choice becomes vtUser, and UserProgram takes the combo
        // box text.
        ASSERT_TRUE(viewer.Execute());
        EXPECT_EQ(firstChoice, c.firstChoice);
        EXPECT_EQ(caption, u"View x"_s);
        EXPECT_FALSE(helpShown);
        EXPECT_EQ(viewer.ViewType, tViewType::vtUser);
        EXPECT_EQ(viewer.UserProgram, path(u"Viewer-B"_s));
        // The first use offers UserProgram; later ones the remembered text.
        EXPECT_EQ(program, &c == cases ? u"fallback"_s : path(u"Viewer-B"_s));
    }

    tAssocViewer cancelled(m_registry, kSettings);
    cancelled.UserProgram = u"unchanged"_s;
    // With no answer queued, the dialog is not accepted, so Execute returns false and leaves
    // UserProgram and ViewType as they were.
    EXPECT_FALSE(cancelled.Execute());
    EXPECT_EQ(cancelled.UserProgram, u"unchanged"_s);
    EXPECT_EQ(cancelled.ViewType, tViewType::vtInternal);
}

} // namespace
