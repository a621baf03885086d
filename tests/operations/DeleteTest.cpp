// Delete end to end on archives made by Info-ZIP zip: the question, file items only, the
// archive listed again, and the archive of one file deleted as a whole.

#include "OperationsFixture.h"
#include "explorer/ExplorerSettings.h"
#include "operations/DeleteCommand.h"
#include "platform/Drives.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;

namespace {

class DeleteTest : public OperationsFixture
{
protected:
    QString makeFourFiles()
    {
        return makeArchive(u"four.zip"_s, {{u"A.TXT"_s, "a"},
                                           {u"X.TXT"_s, "x"},
                                           {u"DOCS/B.TXT"_s, "bb"},
                                           {u"DOCS/C.TXT"_s, "ccc"}});
    }
    // Stored names as unzip lists them, sorted; also checks every entry with unzip -t.
    QStringList entries(const QString& archive)
    {
        run(u"unzip"_s, {u"-tq"_s, archive});
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-Z1"_s, archive});
        unzip.waitForFinished();
        QStringList names =
            QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
};

const QString Question = u"Are you sure you want to delete selected files from archive?"_s;

} // namespace

TEST_F(DeleteTest, RemovesTheSelectedFileItemsOnly)
{
    const QString archive = makeFourFiles();
    struct Case
    {
        const char* name;
        QString folderShown;
        QStringList selected;
        BoxAnswer answer;
        QStringList left;
    };
    const QStringList all{u"A.TXT"_s, u"DOCS/B.TXT"_s, u"DOCS/C.TXT"_s, u"X.TXT"_s};
    const Case cases[] = {
        {"cancelled", {}, {u"A.TXT"_s}, BoxAnswer::Cancel, all},
        // The folder item beside the file is passed over, not deleted with its contents.
        {"a file and a folder item",
         {},
         {u"A.TXT"_s, u"DOCS"_s},
         BoxAnswer::Ok,
         {u"DOCS/B.TXT"_s, u"DOCS/C.TXT"_s, u"X.TXT"_s}},
        {"a file in a folder",
         u"DOCS"_s,
         {u"C.TXT"_s},
         BoxAnswer::Ok,
         {u"DOCS/B.TXT"_s, u"X.TXT"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openArchive(archive);
        if (!c.folderShown.isEmpty()) showFolder(c.folderShown);
        selectItems(c.selected);
        m_dialogs = {};
        m_dialogs.answerBoxes({c.answer});
        form().ExplorerButton5Click();
        EXPECT_EQ(m_dialogs.boxTexts(), QStringList{Question});
        EXPECT_EQ(entries(archive), c.left);
        EXPECT_FALSE(form().Busy());
    }
    // The window shows the archive as it is now, still in the folder it showed.
    EXPECT_EQ(captions(), QStringList{u"B.TXT"_s});
}

TEST_F(DeleteTest, OnlyFolderItemsSelectedDeletesNothingAndListsAgain)
{
    const QString archive = makeFourFiles();
    openArchive(archive);
    selectItems({u"DOCS"_s});
    m_dialogs.answerBoxes({BoxAnswer::Ok});
    form().ExplorerButton5Click();
    EXPECT_EQ(m_dialogs.boxTexts().first(), Question);
    EXPECT_EQ(entries(archive),
              (QStringList{u"A.TXT"_s, u"DOCS/B.TXT"_s, u"DOCS/C.TXT"_s, u"X.TXT"_s}));
    EXPECT_EQ(captions(), (QStringList{u"DOCS"_s, u"A.TXT"_s, u"X.TXT"_s}));
    EXPECT_FALSE(form().Busy());
}

TEST_F(DeleteTest, TheOnlyFileTakesTheArchiveWithIt)
{
    for (BoxAnswer second : {BoxAnswer::No, BoxAnswer::Yes}) {
        SCOPED_TRACE(int(second));
        const QString archive = makeArchive(u"single.zip"_s, {{u"ONLY.TXT"_s, "only"}});
        openArchive(archive);
        selectItems({u"ONLY.TXT"_s});
        m_dialogs = {};
        m_dialogs.answerBoxes({BoxAnswer::Ok, second});
        form().ExplorerButton5Click();
        EXPECT_EQ(m_dialogs.boxTexts(),
                  (QStringList{Question, u"Are you sure you want to delete the archive file\n\""_s +
                                             archive + u'"'}));
        EXPECT_EQ(QFileInfo::exists(archive), second == BoxAnswer::No);
        EXPECT_EQ(form().engine().ZipFileName().isEmpty(), second == BoxAnswer::Yes);
        EXPECT_EQ(captions().isEmpty(), second == BoxAnswer::Yes);
        EXPECT_FALSE(form().Busy());
    }
}

// With "only floppies" on, an archive on a removable drive is rewritten through a temporary
// file, and the setting is off again afterwards. The drive table is a fixture: the test
// folder's "usb" is a partition of a removable disk.
TEST_F(DeleteTest, OnlyFloppiesUsesATemporaryFileOnRemovableDrivesOnly)
{
    const platform::Drives drives = removableDrives();
    ASSERT_TRUE(drives.isRemovable(path(u"usb"_s)));

    const platform::Registry store;
    store.writeBool(platform::RegistryRoot::LocalMachine,
                    ExplorerSettings::DefaultsKey(
                        ExplorerSettings::KeyFor(QCoreApplication::applicationFilePath())),
                    u"OnlyFloppies"_s, true);
    for (const QString& folder : {u"usb"_s, u"fixed"_s}) {
        SCOPED_TRACE(folder.toStdString());
        const QString archive = path(folder + u"/two.zip"_s);
        QFile::rename(makeArchive(u"two.zip"_s, {{u"A.TXT"_s, "a"}, {u"B.TXT"_s, "b"}}), archive);
        openArchive(archive);
        TZipEngine& engine = form().engine();
        engine.setUseTempFile(false);
        std::optional<bool> tempFileWhileDeleting;
        const TZipFileNameEvent shown = engine.OnDeleting;
        engine.OnDeleting = [&](TCustomZipEngine& e, const QString& name) {
            tempFileWhileDeleting = e.UseTempFile();
            shown(e, name);
        };
        selectItems({u"A.TXT"_s});
        m_dialogs.answerBoxes({BoxAnswer::Ok});
        operations::ExplorerButton5Click(form(), drives);
        ASSERT_TRUE(tempFileWhileDeleting.has_value());
        EXPECT_EQ(*tempFileWhileDeleting, folder == u"usb"_s);
        EXPECT_FALSE(engine.UseTempFile());
        EXPECT_EQ(entries(archive), QStringList{u"B.TXT"_s});
    }
}
