// Viewing, installing and scanning from the explorer's window, end to end: real archives, the
// real zip libraries, programs that record how they were started, and ClamAV's clamscan with a
// signature database the test makes.

#include "OperationsFixture.h"
#include "explorer/TDetailListView.h"
#include "operations/ScanCommand.h"
#include "platform/PrivateFolders.h"
#include "viewers/ViewCommand.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <tuple>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;

namespace {

class ViewersTest : public OperationsFixture
{
protected:
    void SetUp() override
    {
        m_recorder = makeRecorder(u"recorder"_s);
        writeFile(path(u"data/applications/recorder.desktop"_s),
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + m_recorder.toUtf8() +
                      " %f\nMimeType=text/plain;\n");
        writeFile(path(u"config/mimeapps.list"_s),
                  "[Default Applications]\ntext/plain=recorder.desktop\n");
    }

    // A program that writes its arguments, one a line, into "<itself>.args" and copies the
    // first one's contents into "<itself>.copy" (the extracted files go when the window does).
    QString makeRecorder(const QString& name)
    {
        const QString program = path(u"apps/"_s + name);
        writeFile(program, "#!/bin/sh\ncp \"$1\" \"$0.copy\" 2>/dev/null\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                           "mv \"$0.tmp\" \"$0.args\"\n");
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }
    static QStringList recorded(const QString& recorder)
    {
        const QString file = recorder + u".args"_s;
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 10000)) << "not run";
        return QString::fromUtf8(readFile(file)).split(u'\n', Qt::SkipEmptyParts);
    }

    // An archive made with zip from files staged with their permissions (0755 or 0644).
    QString zipTree(const QString& name, const QList<std::tuple<QString, QByteArray, bool>>& files)
    {
        const QString stage = path(u"stage-"_s + name);
        for (const auto& [file, content, executable] : files) {
            writeFile(stage + u'/' + file, content);
            if (executable)
                QFile(stage + u'/' + file)
                    .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QStringList arguments{u"-q"_s, path(name)};
        for (const auto& file : files)
            arguments << std::get<0>(file); // stored in this order
        run(QStringLiteral(ZIP_PROGRAM), arguments, stage);
        return path(name);
    }

    void focusItem(const QString& caption)
    {
        const int row = int(captions().indexOf(caption));
        ASSERT_GE(row, 0) << qPrintable(caption);
        list().makeCurrent(row);
    }

    // Answers the View dialog with a method (0 associated, 1 internal, 2 user) and program.
    void queueView(int method, const QString& program = QString(), QString* firstChoice = nullptr)
    {
        m_dialogs.driveDialog([=](QDialog& dialog) {
            const char* names[] = {"AssocBtn", "InternalBtn", "ViewerBtn"};
            if (firstChoice) *firstChoice = dialog.findChild<QRadioButton*>(u"AssocBtn"_s)->text();
            dialog.findChild<QRadioButton*>(QString::fromLatin1(names[method]))->setChecked(true);
            if (!program.isNull())
                dialog.findChild<QComboBox*>(u"Edit1"_s)->setCurrentText(program);
            dialog.findChild<QPushButton*>(u"OkBtn"_s)->click();
            return int(QDialog::Accepted);
        });
    }
    // Answers the text viewer: records its caption and text, then closes it.
    void queueTextViewer(QString& caption, QString& text)
    {
        m_dialogs.driveDialog([&caption, &text](QDialog& dialog) {
            auto* memo = dialog.findChild<QPlainTextEdit*>(u"Memo1"_s);
            EXPECT_TRUE(QTest::qWaitFor([&] { return memo->document()->characterCount() > 1; }));
            caption = dialog.windowTitle();
            text = memo->toPlainText();
            return int(QDialog::Rejected);
        });
    }

    QString m_recorder;
};

TEST_F(ViewersTest, ViewCommandOpensTheEntryTheWayChosen)
{
    const QString archive = makeArchive(u"docs.zip"_s, {{u"DOCS/readme.txt"_s, "first\nsecond\n"},
                                                        {u"DOCS/data.xyzzy"_s, "raw bytes"}});
    openArchive(archive);
    showFolder(u"DOCS"_s);
    const QString copy = form().TempDir() + u"/readme.txt"_s;

    // The internal viewer shows the extracted copy.
    focusItem(u"readme.txt"_s);
    QString caption, text;
    queueView(1);
    queueTextViewer(caption, text);
    form().View2Click();
    EXPECT_EQ(caption, u"Win Tarn ASCII Viewer : readme.txt"_s);
    EXPECT_EQ(text, u"first\nsecond"_s);
    EXPECT_TRUE(QFileInfo::exists(copy));

    // The associated program gets the copy's path.
    QString firstChoice;
    queueView(0, QString(), &firstChoice);
    form().View2Click();
    EXPECT_EQ(firstChoice, u"&Assocciated program (RECORDER)"_s);
    EXPECT_EQ(recorded(m_recorder), QStringList{copy});

    // A user program typed once is offered from the remembered list the next time.
    const QString mine = makeRecorder(u"my-viewer"_s);
    queueView(2, mine);
    form().View2Click();
    EXPECT_EQ(recorded(mine), QStringList{copy});
    QFile::remove(mine + u".args"_s);
    m_dialogs.driveDialog([&](QDialog& dialog) {
        auto* programs = dialog.findChild<QComboBox*>(u"Edit1"_s);
        EXPECT_GE(programs->findText(mine), 0);
        programs->setCurrentIndex(programs->findText(mine));
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(u"ViewerBtn"_s)->isChecked());
        dialog.findChild<QPushButton*>(u"OkBtn"_s)->click();
        return int(QDialog::Accepted);
    });
    form().View2Click();
    EXPECT_EQ(recorded(mine), QStringList{copy});

    // No associated program, then a user program that does not exist: the text viewer is
    // offered; No opens nothing, Yes the viewer.
    focusItem(u"data.xyzzy"_s);
    queueView(0, QString(), &firstChoice);
    m_dialogs.answerBoxes({BoxAnswer::No});
    form().View2Click();
    EXPECT_EQ(firstChoice, u"&Assocciated program (NONE)"_s);
    queueView(2, path(u"no-such-viewer"_s));
    m_dialogs.answerBoxes({BoxAnswer::Yes});
    queueTextViewer(caption, text);
    form().View2Click();
    EXPECT_EQ(text, u"raw bytes"_s);
    EXPECT_EQ(m_dialogs.boxTexts(),
              (QStringList{viewers::NoViewerQuestion, viewers::NoProgramQuestion}));
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
}

TEST_F(ViewersTest, F1InTheViewDialogOpensItsTopic)
{
    openArchive(makeArchive(u"one.zip"_s, {{u"a.txt"_s, "a"}}));
    focusItem(u"a.txt"_s);
    QStringList topics;
    m_dialogs.driveDialog([](QDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_F1);
        return int(QDialog::Rejected);
    });
    viewers::View2Click(form(),
                        {form().SettingsKey(), [&](const QString& topic) { topics << topic; }});
    EXPECT_EQ(topics, QStringList{viewers::ViewHelpTopic});
    // The guide has the topics of viewing, the text viewer, Install and Virus Scan.
    QFile guide(QStringLiteral(WINTARN_SOURCE_DIR "/docs/help/index.html"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QByteArray text = guide.readAll();
    for (const char* topic : {"hlp_View", "hlp_TextViewer", "hlp_Install", "hlp_Scan"})
        EXPECT_TRUE(text.contains("id=\"" + QByteArray(topic) + '"')) << topic;
}

TEST_F(ViewersTest, DoubleClickOpensRunsOrOffersTheTextViewer)
{
    const QString marker = path(u"ran.txt"_s);
    const QString archive =
        zipTree(u"mixed.zip"_s,
                {{u"readme.txt"_s, "text\n", false},
                 {u"tool.sh"_s,
                  // Written whole, then renamed: the test reads it as soon as it exists.
                  "#!/bin/sh\necho \"$0\" > '" + marker.toUtf8() + ".tmp' && mv '" +
                      marker.toUtf8() + ".tmp' '" + marker.toUtf8() + "'\n",
                  true},
                 {u"data.xyzzy"_s, "xyz", false},
                 {u"sub/inner.txt"_s, "inner", false}});
    openArchive(archive);
    const auto doubleClick = [this](const QString& caption) {
        selectItems({caption});
        form().ListView1DblClick();
    };

    doubleClick(u"readme.txt"_s);
    EXPECT_EQ(recorded(m_recorder), QStringList{form().TempDir() + u"/readme.txt"_s});

    doubleClick(u"tool.sh"_s); // a program runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 10000));
    EXPECT_EQ(readFile(marker).trimmed(), (form().TempDir() + u"/tool.sh"_s).toUtf8());

    m_dialogs.answerBoxes({BoxAnswer::No});
    doubleClick(u"data.xyzzy"_s);
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList{viewers::NoViewerQuestion});
    EXPECT_FALSE(QFileInfo::exists(form().TempDir() + u"/data.xyzzy"_s)) << "nothing extracted";

    doubleClick(u"sub"_s);
    EXPECT_EQ(captions(), QStringList{u"inner.txt"_s});
}

TEST_F(ViewersTest, InstallUnpacksFlatAndStartsOnlyTheFirstSetupProgram)
{
    const QString started = path(u"started.txt"_s);
    const auto script = [&](const char* name) {
        return QByteArray("#!/bin/sh\necho ") + name + " >> '" + started.toUtf8() + "'\n";
    };
    const QString archive =
        zipTree(u"product.zip"_s, {{u"dist/install.sh"_s, script("install.sh"), true},
                                   {u"dist/setup.sh"_s, script("setup.sh"), true},
                                   {u"dist/docs/readme.txt"_s, "read me", false},
                                   {u"a/same.txt"_s, "from a", false},
                                   {u"b/same.txt"_s, "from b", false}});
    openArchive(archive);
    showFolder(u"dist"_s);
    EXPECT_TRUE(form().InstallFound());
    form().ExplorerButton7Click();

    const QString setup = platform::SetupFolder(form().TempDir());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(readFile(started), "setup.sh\n");
    EXPECT_EQ(filesIn(setup),
              (QStringList{u"install.sh"_s, u"readme.txt"_s, u"same.txt"_s, u"setup.sh"_s}));
    // Two entries of one name land on one file: the one extracted last stays.
    EXPECT_EQ(readFile(setup + u"/same.txt"_s), "from b");
    EXPECT_TRUE(form().isMinimized());
    EXPECT_FALSE(form().Busy());

    // A folder without sub-folders installs only its files; the earlier files are gone.
    form().showNormal();
    showFolder(u"a"_s);
    form().ExplorerButton7Click();
    EXPECT_EQ(filesIn(setup), QStringList{u"same.txt"_s});
    EXPECT_EQ(readFile(setup + u"/same.txt"_s), "from a");
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
}

#ifdef WINTARN_SAMPLE_PRODUCT_ZIP
// The product archive the build packs: Install unpacks it into the private folder and starts its
// setup.sh, which starts this project's installer from there; the installer (going through its
// pages by itself) installs the product into the test's home.
TEST_F(ViewersTest, InstallStartsTheProductsInstallerFromThePrivateFolder)
{
    const QString archive = path(u"sample-product.zip"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(WINTARN_SAMPLE_PRODUCT_ZIP), archive));
    openArchive(archive);
    ASSERT_TRUE(form().InstallFound());
    const QString shots = path(u"shots"_s);
    qputenv("WINTARN_INSTALLER_SCREENSHOTS", shots.toUtf8());
    form().ExplorerButton7Click();
    qunsetenv("WINTARN_INSTALLER_SCREENSHOTS");

    const QString setup = platform::SetupFolder(form().TempDir());
    EXPECT_TRUE(QFileInfo(setup + u"/setup.sh"_s).isExecutable());
    EXPECT_TRUE(QFileInfo(setup + u"/installer"_s).isExecutable());
    const QString installed = path(u"home/.local/opt/Tarn Notes/notes-guide.txt"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !QDir(shots).entryList({u"*TFinnishedForm*"_s}).isEmpty(); }, 60000))
        << "the installer did not reach its last page";
    EXPECT_EQ(readFile(installed),
              readFile(QStringLiteral(WINTARN_SOURCE_DIR "/installer/sample/product/notes-guide.txt")));
}
#endif

TEST_F(ViewersTest, TheScannerParametersTemplate)
{
    const QString report = u"/run/x/tarnscan.rpt"_s;
    const QString folder = u"/run/x/Scan"_s;
    const std::tuple<QString, QString, bool> cases[] = {
        {u"*.* %d ln=%f lo"_s, u"*.* /run/x/Scan ln=/run/x/tarnscan.rpt lo"_s, true},
        {u"/nomem *.* /all"_s, u"/nomem *.* /all"_s, false},
        {u"-r %d"_s, u"-r /run/x/Scan"_s, false},
        {u"--log=%f %f %d %d"_s, u"--log=/run/x/tarnscan.rpt %f /run/x/Scan %d"_s, true},
    };
    for (const auto& [parameters, filled, report_] : cases) {
        EXPECT_EQ(operations::ScannerParameters(parameters, report, folder),
                  (operations::ScannerCommand{filled, report_}))
            << parameters.toStdString();
    }
    // Paths with blanks stay one argument each; a path's own "%d" is left alone.
    EXPECT_EQ(operations::ScannerParameters(u"-l %f %d"_s, u"/a b/%d.rpt"_s, u"/c d"_s).Parameters,
              u"-l \"/a b/%d.rpt\" \"/c d\""_s);
}

class ScanTest : public ViewersTest
{
protected:
    void SetUp() override
    {
        ViewersTest::SetUp();
        m_clamscan = QStandardPaths::findExecutable(u"clamscan"_s);
        if (m_clamscan.isEmpty())
            GTEST_SKIP() << "clamscan is not installed (scripts/install-deps)";
        // A signature database of one line: the MD5 and size of the "infected" fixture file.
        const QByteArray md5 = QCryptographicHash::hash(kPayload, QCryptographicHash::Md5).toHex();
        writeFile(path(u"sig.hdb"_s),
                  md5 + ':' + QByteArray::number(kPayload.size()) + ":Test.Fake.Sig\n");
    }
    void openForScan(const QString& archive)
    {
        openArchive(archive);
        form().setScanner(
            {m_clamscan, u"-d "_s + path(u"sig.hdb"_s) + u" -r --log=%f %d"_s, false});
    }
    // The report the scan opened, through the desktop's text application (the recorder).
    QString openedReport()
    {
        const QStringList seen = recorded(m_recorder);
        EXPECT_EQ(seen, QStringList{operations::ScanReportFile(form().TempDir())});
        QFile::remove(m_recorder + u".args"_s);
        return QString::fromUtf8(readFile(m_recorder + u".copy"_s));
    }

    static inline const QByteArray kPayload = "FAKE-MALWARE-TEST-PAYLOAD\n";
    QString m_clamscan;
};

TEST_F(ScanTest, ReportsTheInfectedArchiveAndNotTheCleanOne)
{
    openForScan(makeArchive(u"bad.zip"_s, {{u"tools/bad.bin"_s, kPayload}, {u"good.txt"_s, "ok"}}));
    form().ExplorerButton6Click();
    const QString scan = platform::ScanFolder(form().TempDir());
    EXPECT_EQ(filesIn(scan), (QStringList{u"bad.bin"_s, u"good.txt"_s}));
    const QString infected = openedReport();
    EXPECT_TRUE(infected.contains(scan + u"/bad.bin: Test.Fake.Sig.UNOFFICIAL FOUND"_s))
        << infected.toStdString();
    EXPECT_TRUE(infected.contains(u"Infected files: 1"_s));
    EXPECT_FALSE(form().Busy());

    openForScan(
        makeArchive(u"clean.zip"_s, {{u"a.txt"_s, "a"}, {u"b.txt"_s, "b"}, {u"c.txt"_s, "c"}}));
    selectItems({u"a.txt"_s, u"c.txt"_s}); // only the selected files are scanned
    form().ExplorerButton6Click();
    const QString clean = platform::ScanFolder(form().TempDir());
    EXPECT_EQ(filesIn(clean), (QStringList{u"a.txt"_s, u"c.txt"_s}));
    const QString report = openedReport();
    EXPECT_FALSE(report.contains(u"FOUND"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Infected files: 0"_s)) << report.toStdString();
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
}

TEST_F(ScanTest, WithoutATextApplicationTheReportOpensInTheTextViewer)
{
    // A desktop with the MIME database but no applications at all.
    QDir().mkpath(path(u"bare-share"_s));
    QFile::link(u"/usr/share/mime"_s, path(u"bare-share/mime"_s));
    QFile::remove(path(u"config/mimeapps.list"_s));
    QFile::remove(path(u"data/applications/recorder.desktop"_s));
    testsupport::ScopedEnvironment dataDirs("XDG_DATA_DIRS", path(u"bare-share"_s).toUtf8());

    openForScan(makeArchive(u"bad.zip"_s, {{u"bad.bin"_s, kPayload}}));
    QString caption, text;
    queueTextViewer(caption, text);
    form().ExplorerButton6Click();
    EXPECT_EQ(caption, u"Win Tarn ASCII Viewer : tarnscan.rpt"_s);
    EXPECT_TRUE(text.contains(u"bad.bin: Test.Fake.Sig.UNOFFICIAL FOUND"_s)) << text.toStdString();
}

TEST_F(ScanTest, AScannerThatCannotStart)
{
    openArchive(makeArchive(u"clean.zip"_s, {{u"a.txt"_s, "a"}}));
    form().setScanner({path(u"no-such-scanner"_s), u"-r %d"_s, true});
    form().ExplorerButton6Click();
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList{u"Failed to execute program. "_s});

    // With "%f" the report is opened all the same; there is none.
    form().setScanner({path(u"no-such-scanner"_s), u"--log=%f %d"_s, false});
    form().ExplorerButton6Click();
    EXPECT_EQ(m_dialogs.boxTexts().mid(1),
              (QStringList{u"Failed to execute program. "_s, u"File was not found."_s}));
}

TEST_F(ViewersTest, ClosingTheWindowRemovesThePrivateFolders)
{
    openArchive(makeArchive(u"some.zip"_s, {{u"a.txt"_s, "a"}, {u"b.txt"_s, "b"}}));
    form().setScanner({u"true"_s, u"%d"_s, false});
    const QString temp = form().TempDir();
    form().ExplorerButton6Click(); // fills Scan
    form().ExplorerButton7Click(); // fills setup (nothing to start)
    selectItems({u"a.txt"_s});
    form().ListView1DblClick(); // a viewed copy in the private folder itself
    recorded(m_recorder);
    ASSERT_EQ(filesIn(temp), (QStringList{u"Scan/"_s, u"Scan/a.txt"_s, u"Scan/b.txt"_s, u"a.txt"_s,
                                          u"setup/"_s, u"setup/a.txt"_s, u"setup/b.txt"_s}));
    closeForm();
    EXPECT_FALSE(QFileInfo::exists(temp));

    // A file some program still holds open keeps its folder (and so the private folder).
    openArchive(makeArchive(u"some.zip"_s, {{u"a.txt"_s, "a"}, {u"b.txt"_s, "b"}}));
    const QString second = form().TempDir();
    form().setScanner({u"true"_s, u"%d"_s, false});
    form().ExplorerButton6Click();
    form().ExplorerButton7Click();
    QProcess holder;
    holder.start(u"sh"_s, {u"-c"_s, u"exec 3<\"$0\"; echo ready; exec sleep 60"_s,
                           platform::ScanFolder(second) + u"/a.txt"_s});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    closeForm();
    EXPECT_EQ(filesIn(second), (QStringList{u"Scan/"_s, u"Scan/a.txt"_s}));
    holder.kill();
    holder.waitForFinished();
}

} // namespace
