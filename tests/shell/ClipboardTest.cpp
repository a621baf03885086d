// Cut, Copy and Paste of the main window, within the program (the clipboard between programs is
// tested under X): the extracted files on the clipboard, a cut that takes the entries only once a
// paste has moved the files, and what Paste hands to the drop window.

#include "ShellFixture.h"
#include "shell/FileListFormats.h"
#include "shell/TDropForm.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;

namespace {

const QString Question = u"Are you sure you want to delete selected files from archive?"_s;
const QStringList AllEntries{u"A.TXT"_s, u"DOCS/B.TXT"_s, u"X.TXT"_s};

class ClipboardTest : public ShellFixture
{
protected:
    static QByteArray clipboardData(const QString& format)
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data != nullptr ? data->data(format) : QByteArray();
    }
    // Waits until the archive holds these entries (the cut reacts to the file system).
    bool waitForEntries(const QStringList& expected)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            QTest::qWait(50);
            if (entries(m_archive) == expected) return true;
        }
        return false;
    }
};

} // namespace

TEST_F(ClipboardTest, CopyPutsTheExtractedFilesOnTheClipboard)
{
    selectItems({u"A.TXT"_s, u"DOCS"_s, u"X.TXT"_s});
    form().ClipCopyBtnClick();
    const QStringList files{tempFile(u"A.TXT"_s), tempFile(u"X.TXT"_s)};
    EXPECT_EQ(clipboardData(shell::GnomeCopiedFilesFormat),
              shell::GnomeCopiedFilesBytes(files, false));
    EXPECT_EQ(clipboardData(shell::UriListFormat), shell::UriListBytes(files));
    EXPECT_EQ(readFile(files[0]), A);
    EXPECT_EQ(readFile(files[1]), X);
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());
    EXPECT_EQ(entries(m_archive), AllEntries);

    // In a folder: the entry lands flat, under its own name.
    showFolder(u"DOCS"_s);
    selectItems({u"B.TXT"_s});
    form().ClipCopyBtnClick();
    EXPECT_EQ(clipboardData(shell::UriListFormat), shell::UriListBytes({tempFile(u"B.TXT"_s)}));
    EXPECT_EQ(readFile(tempFile(u"B.TXT"_s)), B);
}

// A paste that moves the files takes the entries out of the archive; the archive stays sound.
TEST_F(ClipboardTest, CutEntriesLeaveTheArchiveWhenAPasteTakesTheirFiles)
{
    selectItems({u"A.TXT"_s, u"X.TXT"_s});
    m_dialogs.answerBoxes({BoxAnswer::Ok});
    form().ClipCutBtnClick();
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList{Question});
    const QStringList files{tempFile(u"A.TXT"_s), tempFile(u"X.TXT"_s)};
    EXPECT_EQ(clipboardData(shell::GnomeCopiedFilesFormat),
              shell::GnomeCopiedFilesBytes(files, true));
    EXPECT_EQ(clipboardData(shell::KdeCutFormat), "1");
    QTest::qWait(300);
    EXPECT_EQ(entries(m_archive), AllEntries) << "nothing goes before the paste";

    // The file manager moves the files where they are pasted.
    QDir().mkpath(path(u"pasted"_s));
    ASSERT_TRUE(QFile::rename(files[0], path(u"pasted/A.TXT"_s)));
    EXPECT_TRUE(waitForEntries({u"DOCS/B.TXT"_s, u"X.TXT"_s}));
    ASSERT_TRUE(QFile::rename(files[1], path(u"pasted/X.TXT"_s)));
    EXPECT_TRUE(waitForEntries({u"DOCS/B.TXT"_s}));
    EXPECT_EQ(readFile(path(u"pasted/A.TXT"_s)), A);
    EXPECT_EQ(captions(), QStringList{u"DOCS"_s});
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList{Question}) << "no second question, no error";
}

TEST_F(ClipboardTest, ACutNeverPastedLeavesTheArchiveAsItWas)
{
    struct Case
    {
        const char* name;
        BoxAnswer answer;
        bool moveFile; // the files are moved anyway
    };
    const Case cases[] = {
        {"window closed without a paste", BoxAnswer::Ok, false},
        // Answered no, the files are on the clipboard as a copy: moving them takes nothing.
        {"question answered no", BoxAnswer::Cancel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openArchive(m_archive);
        selectItems({u"A.TXT"_s});
        m_dialogs = {};
        m_dialogs.answerBoxes({c.answer});
        form().ClipCutBtnClick();
        const bool cut = c.answer == BoxAnswer::Ok;
        EXPECT_EQ(clipboardData(shell::GnomeCopiedFilesFormat),
                  shell::GnomeCopiedFilesBytes({tempFile(u"A.TXT"_s)}, cut));
        if (c.moveFile) QFile::rename(tempFile(u"A.TXT"_s), path(u"moved.txt"_s));
        QTest::qWait(300);
        closeForm(); // the private folder goes with the window
        EXPECT_EQ(entries(m_archive), AllEntries);
    }
}

// A failed extraction puts nothing on the clipboard, asks nothing and deletes nothing.
TEST_F(ClipboardTest, NothingHappensWhenTheExtractionFails)
{
    selectItems({u"A.TXT"_s});
    QGuiApplication::clipboard()->setText(u"before"_s);
    const QString saved = path(u"saved.zip"_s);
    ASSERT_TRUE(QFile::rename(m_archive, saved));
    m_dialogs.setAcceptByDefault(true);
    form().ClipCutBtnClick();
    form().ClipCopyBtnClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
    EXPECT_FALSE(m_dialogs.boxTexts().contains(Question));
    ASSERT_TRUE(QFile::rename(saved, m_archive));
    EXPECT_EQ(entries(m_archive), AllEntries);
}

// Each way another program puts files on the clipboard reaches the drop window, whose "Add" adds
// them to the open archive; text that names no file pastes nothing.
TEST_F(ClipboardTest, PasteHandsTheClipboardsFilesToTheDropWindow)
{
    writeFile(path(u"in/NEW.TXT"_s), "new file");
    const QString file = path(u"in/NEW.TXT"_s);
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    struct Case
    {
        const char* name;
        QString format;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"GNOME list", shell::GnomeCopiedFilesFormat, "copy\n" + uri},
        {"URI list", shell::UriListFormat, uri + "\r\n"},
        {"a path as text", u"text/plain"_s, file.toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = makeArchive(u"paste.zip"_s, {{u"OLD.TXT"_s, "old"}});
        openArchive(archive);
        auto* data = new QMimeData;
        data->setData(c.format, c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        m_dialogs = {};
        m_dialogs.driveDialog([&](QDialog& dialog) {
            EXPECT_NE(qobject_cast<shell::TDropForm*>(&dialog), nullptr);
            dialog.findChild<QPushButton*>(u"Button3"_s)->click();
            return int(QDialog::Accepted);
        });
        form().ClipPasteBtnClick();
        EXPECT_EQ(m_dialogs.dialogs().size(), 1);
        EXPECT_EQ(entries(archive), (QStringList{u"NEW.TXT"_s, u"OLD.TXT"_s}));
        EXPECT_EQ(entryData(archive, u"NEW.TXT"_s), "new file");
    }
    QGuiApplication::clipboard()->setText(u"some words"_s);
    m_dialogs = {};
    form().ClipPasteBtnClick();
    EXPECT_TRUE(m_dialogs.dialogs().isEmpty());
}
