// The text viewer window and its search, headless: loading in pieces, find with its options,
// F3, copy through the clipboard, word wrap, font with Apply, printing to a PDF file, and the
// settings it remembers.

#include "QtPrinters.h"
#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"
#include "platform/Registry.h"
#include "viewers/TASCIIViewer.h"
#include "viewers/TextSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::Registry;
using platform::RegistryRoot;
using viewers::TASCIIViewer;
using viewers::TextSearch;

namespace {

// Tests the viewer's search function over a fixed document through a table of cases, then drives
// TASCIIViewer windows through a fixture that gives each test a scratch folder, a registry store
// file inside it, and a dialog handler that records message boxes and answers queued dialogs. Text
// is written to files in the scratch folder and loaded, and each test waits until Loaded() turns
// true, because loading goes on after LoadFromFile returns. The settings test builds viewers one
// after another on the same store, so the values in place once one viewer is destroyed are what
// the next one reads.
constexpr auto LocalMachine = RegistryRoot::LocalMachine;
const QString kKey = u"SOFTWARE\\wintarn\\Internal Viewer"_s;

// WINTARN_TEST_TMP, when set, moves the scratch folders under that folder; mkpath creates it first
// because QTemporaryDir cannot create a folder whose parent is missing.
QString temporaryTemplate()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + u"/textviewer-XXXXXX"_s;
    QDir().mkpath(base);
    return base + u"/textviewer-XXXXXX"_s;
}

TEST(TextSearch, FindsWithCaseWholeWordAndDirection)
{
    // Offsets: "xabcx" 0, "x abc." 6 (abc at 8), "ABC" 13, "cafébc abc_x" 17 (bc at 21,
    // abc at 24), "abc" 30 (the text's end).
    QTextDocument document(u"xabcx\nx abc.\nABC\ncafébc abc_x\nabc"_s);
    struct Case
    {
        // The braces give Text, MatchCase, WholeWord and Up in that order, matching the fields
        // queueFind sets from them.
        TextSearch search;
        int selectionStart, selectionEnd; // where the search starts
        int found;                        // start of the match, -1 for none
    };
    // Searching down starts after the selection's end and searching up starts before its start.
    // For example, {abc, whole word, up} from 30..33 steps back past the abc at 30 and stops at
    // 24, while the same search up from 8 sees only the abc inside xabcx, which whole word
    // rejects, so the result is -1.
    const Case cases[] = {
        {{u"abc"_s}, 0, 0, 1},
        {{u"abc"_s, false, true}, 0, 0, 8},          // not inside xabcx
        {{u"abc"_s, false, true}, 8, 11, 13},        // after the selection, any case
        {{u"abc"_s, true, true}, 8, 11, 24},         // match case skips ABC; '_' separates
        {{u"bc"_s, false, true}, 14, 14, 21},        // an accented letter separates words
        {{u"abc"_s, false, true, true}, 30, 33, 24}, // up from the selection's start
        {{u"abc"_s, false, false, true}, 8, 11, 1},
        {{u"abc"_s, true, true}, 25, 25, 30}, // a match may end the text
        {{u"zzz"_s}, 0, 0, -1},
        {{u"abc"_s, false, true, true}, 8, 8, -1},
    };
    for (const Case& c : cases) {
        QTextCursor from(&document);
        // The anchor at the start and the position at the end give the cursor the case's
        // selection.
        from.setPosition(c.selectionStart);
        from.setPosition(c.selectionEnd, QTextCursor::KeepAnchor);
        const QTextCursor found = viewers::FindText(document, from, c.search);
        // A null cursor means no match was found.
        EXPECT_EQ(found.isNull() ? -1 : found.selectionStart(), c.found)
            << c.search.Text.toStdString() << " from " << c.selectionStart;
        if (!found.isNull()) {
            // The match covers exactly as many characters as the search text, so the selection
            // holds nothing extra.
            EXPECT_EQ(found.selectedText().size(), c.search.Text.size());
        }
    }
}

// Members are built in declaration order: the scratch folder, the store inside it, the recorder,
// then the scope that installs it. They are destroyed in reverse order, after any viewer declared
// in a test body is already gone.
class TextViewerTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Returns the full path so the call can sit inside LoadFromFile. The QFile closes when it goes
    // out of scope, so the bytes are on disk before loading starts.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    static void waitLoaded(const TASCIIViewer& viewer)
    {
        // This runs the event loop for up to 20 s. A failed ASSERT here only leaves this helper,
        // not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.Loaded(); }, 20000));
    }
    QPlainTextEdit& memo(TASCIIViewer& viewer) const
    {
        return *viewer.findChild<QPlainTextEdit*>(u"Memo1"_s);
    }
    // Queues the Find dialog's answer.
    void queueFind(const TextSearch& search)
    {
        m_dialogs.driveDialog([search](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(u"FindEdit"_s)->setText(search.Text);
            dialog.findChild<QCheckBox*>(u"MatchCaseBox"_s)->setChecked(search.MatchCase);
            dialog.findChild<QCheckBox*>(u"WholeWordBox"_s)->setChecked(search.WholeWord);
            dialog.findChild<QRadioButton*>(search.Up ? u"UpBtn"_s : u"DownBtn"_s)
                ->setChecked(true);
            dialog.findChild<QPushButton*>(u"FindNextBtn"_s)->click();
            return int(QDialog::Accepted);
        });
    }

    // Declared before m_registry so the folder that holds registry.db exists when the store is
    // opened.
    QTemporaryDir m_dir{temporaryTemplate()};
    Registry m_registry{m_dir.filePath(u"registry.db"_s)};
    testsupport::RecordingDialogHandler m_dialogs;
    testsupport::ScopedDialogHandler m_installed{m_dialogs};
};

TEST_F(TextViewerTest, LoadsLargeTextInPiecesWhileTheWindowKeepsWorking)
{
    QByteArray bytes;
    QStringList lines;
    for (int i = 0; i < 3000; ++i) {
        lines << u"line %1"_s.arg(i, 4, 10, QChar(u'0'));
        bytes += lines.back().toUtf8() + "\r\n"; // 11 bytes a line
    }
    TASCIIViewer viewer(m_registry, kKey);
    viewer.setPieceSize(1000); // the first piece ends between a CR and its LF
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer fires once each time the event loop runs, so the tick count shows how
    // often loading gave control back.
    timer.start(0);
    ASSERT_TRUE(viewer.LoadFromFile(write(u"big.txt"_s, bytes)));
    EXPECT_FALSE(viewer.Loaded());
    // The first piece is already shown, with CRLF turned into a single newline.
    EXPECT_TRUE(viewer.Text().startsWith(u"line 0000\nline 0001\n"_s));
    waitLoaded(viewer);
    EXPECT_GT(ticks, 5) << "the event loop ran between the pieces";
    // The join adds no final newline, so the file's last CRLF does not appear in the text.
    EXPECT_EQ(viewer.Text(), lines.join(u'\n'));

    // Line ends of every kind; a start that is not UTF-8 is read as Latin-1.
    const std::pair<QByteArray, QString> cases[] = {
        {"a\nb\rc\r\nd\n", u"a\nb\nc\nd"_s},
        {"caf\xe9 cr\xe8me\n\n", u"café crème\n"_s},
        {"caf\xc3\xa9", u"café"_s},
        {"", QString()},
    };
    for (const auto& [content, text] : cases) {
        // The same viewer reloads a rewritten file each time.
        ASSERT_TRUE(viewer.LoadFromFile(write(u"small.txt"_s, content)));
        waitLoaded(viewer);
        EXPECT_EQ(viewer.Text(), text) << content.toStdString();
    }
    EXPECT_FALSE(viewer.LoadFromFile(path(u"missing.txt"_s)));
}

TEST_F(TextViewerTest, FindsCopiesAndWraps)
{
    TASCIIViewer viewer(m_registry, kKey);
    ASSERT_TRUE(viewer.LoadFromFile(write(u"t.txt"_s, "xabcx\nx abc.\nsome ABC here\n")));
    waitLoaded(viewer);
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));

    // F3 before any search opens no box at all.
    QTest::keyClick(&viewer, Qt::Key_F3); // no search yet: nothing happens
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());

    // Whole word skips the abc inside xabcx, so the first match is the one at 8.
    queueFind({u"abc"_s, false, true});
    viewer.FindBtnClick();
    EXPECT_EQ(memo(viewer).textCursor().selectionStart(), 8);
    viewer.CopyBtnClick();
    EXPECT_EQ(QApplication::clipboard()->text(), u"abc"_s);

    // F3 repeats the last search with the same options. Because it ignores case, the next match is
    // the ABC in "some ABC here".
    QTest::keyClick(&memo(viewer), Qt::Key_F3);
    EXPECT_EQ(memo(viewer).textCursor().selectedText(), u"ABC"_s);
    // Nothing is left below, so the viewer shows a plain box quoting the search text, which the
    // recorder captures.
    QTest::keyClick(&viewer, Qt::Key_F3);
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList{u"Cannot find \"abc\"."_s});
    EXPECT_EQ(m_dialogs.boxes().value(0).kind, platform::BoxKind::Plain);

    viewer.SelectAll1Click();
    viewer.CopyBtnClick();
    // The file's final newline is not part of the text, so it is not copied.
    EXPECT_EQ(QApplication::clipboard()->text(), u"xabcx\nx abc.\nsome ABC here"_s);

    EXPECT_FALSE(viewer.WordWrap());
    EXPECT_EQ(memo(viewer).horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    viewer.findChild<QPushButton*>(u"WordwrapBtn"_s)->click();
    EXPECT_TRUE(viewer.WordWrap());
    EXPECT_EQ(memo(viewer).horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(TextViewerTest, PrintsTheLinesInOrder)
{
    QByteArray bytes;
    for (int i = 1; i <= 80; ++i)
        bytes += "printed line " + QByteArray::number(i) + '\n';
    TASCIIViewer viewer(m_registry, kKey);
    ASSERT_TRUE(viewer.LoadFromFile(write(u"p.txt"_s, bytes)));
    waitLoaded(viewer);
    const QString pdf = path(u"out.pdf"_s);
    bool toFileOffered = true;
    m_dialogs.driveDialog([&](QDialog& dialog) {
        // The dynamic_cast on a reference throws if the viewer opened some other kind of dialog.
        auto& print = dynamic_cast<QPrintDialog&>(dialog);
        // The test expects the viewer to turn off the dialog's print-to-file choice.
        toFileOffered = print.testOption(QAbstractPrintDialog::PrintToFile);
        // Output is routed to a PDF file so no printer is needed.
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(pdf);
        // Closed as accepted without the dialog's own accept(), which would set the printer
        // from its (printer-less) page again.
        print.setResult(QDialog::Accepted);
        print.hide();
        return int(QDialog::Accepted);
    });
    viewer.PrintBtnClick();
    EXPECT_FALSE(toFileOffered);

    QProcess text;
    // pdftotext writes the PDF's text to standard output when given "-".
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(30000));
    // Only lines containing "printed line" are kept, so any other text on the pages is ignored.
    const QStringList printed = QString::fromUtf8(text.readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts)
                                    .filter(u"printed line"_s);
    ASSERT_EQ(printed.size(), 80);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(printed[i].trimmed(), u"printed line %1"_s.arg(i + 1));
}

TEST_F(TextViewerTest, RemembersPlaceFontAndWrap)
{
    // With an empty store the viewer opens at 50,110 with size 546x311 and uses the system's
    // fixed-width font at 10 points.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont chosen(u"DejaVu Sans"_s, 14);
    chosen.setBold(true);
    {
        TASCIIViewer viewer(m_registry, kKey);
        EXPECT_EQ(viewer.geometry(), QRect(50, 110, 546, 311));
        EXPECT_EQ(memo(viewer).font().family(), fixed);
        EXPECT_EQ(memo(viewer).font().pointSize(), 10);
        viewer.setGeometry(60, 70, 600, 300);
        viewer.setWordWrap(true);
        // Apply takes the font at once; the dialog is then cancelled.
        m_dialogs.driveDialog([&](QDialog& dialog) {
            auto& fonts = dynamic_cast<QFontDialog&>(dialog);
            fonts.setCurrentFont(chosen);
            fonts.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
            // The size is already 14 while the dialog is still open, before it returns.
            EXPECT_EQ(memo(viewer).font().pointSize(), 14);
            // Cancelling keeps the applied font, as the stored FontSize and FontBold show.
            return int(QDialog::Rejected);
        });
        viewer.FontBtnClick();
    }
    // The -1 default makes a missing value show up in the checks.
    const auto value = [this](const QString& name) {
        return m_registry.readInteger(LocalMachine, kKey, name, -1);
    };
    // Flags are stored as integers: WindowState 0 for a normal window, and Wordwrap and FontBold 1
    // for on.
    EXPECT_EQ(value(u"Left"_s), 60);
    EXPECT_EQ(value(u"Width"_s), 600);
    EXPECT_EQ(value(u"WindowState"_s), 0);
    EXPECT_EQ(value(u"Wordwrap"_s), 1);
    EXPECT_EQ(value(u"FontSize"_s), 14);
    EXPECT_EQ(value(u"FontBold"_s), 1);
    EXPECT_EQ(m_registry.readString(LocalMachine, kKey, u"FontName"_s), chosen.family());

    {
        TASCIIViewer viewer(m_registry, kKey);
        EXPECT_EQ(viewer.geometry(), QRect(60, 70, 600, 300));
        EXPECT_TRUE(viewer.WordWrap());
        EXPECT_TRUE(memo(viewer).font().bold());
        viewer.show();
        viewer.showMaximized();
        // The short wait lets the maximize take effect before the viewer is destroyed.
        QTest::qWait(50);
    }
    // Maximized is stored as WindowState 1 while Width keeps the normal 600.
    EXPECT_EQ(value(u"WindowState"_s), 1);
    EXPECT_EQ(value(u"Width"_s), 600) << "the normal size is kept";
    TASCIIViewer viewer(m_registry, kKey);
    EXPECT_TRUE(viewer.windowState() & Qt::WindowMaximized);
}

} // namespace
