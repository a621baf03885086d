// What the engine's events show while an operation runs: status texts with the gauge reset, the
// replace and next-disk questions, skip warnings, and the two password dialogs. The events are
// raised on the window's engine as the engine raises them.

#include "OperationsFixture.h"
#include "explorer/HelpWindow.h"
#include "operations/TPassQueryForm.h"
#include "operations/ZipFeedback.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using testsupport::ShownBox;

namespace {

// Each test gets a fresh explorer window from newForm, so no engine state carries over between
// tests, and the accessors read the status label and the progress bar by object name.
class FeedbackTest : public OperationsFixture
{
protected:
    FeedbackTest() { newForm(); }
    TZipEngine& engine() { return form().engine(); }
    QString status() { return control<QLabel>("StatusLb")->text(); }
    int gauge() { return control<QProgressBar>("ProgressGa")->value(); }
};

// Only FileName is set; the other fields keep their defaults, because the status texts tested here
// use only the name.
TZipFileStats stats(const QString& name)
{
    TZipFileStats s;
    s.FileName = name;
    return s;
}

} // namespace

// Each case first sets the gauge to 60, so a value of 0 afterwards shows that the event itself
// reset it. Only the last path segment is quoted, with spaces kept: "docs/sub/a b.txt" gives
// "Adding \"a b.txt\".". Across all cases the events must not open any message box.
TEST_F(FeedbackTest, EachEventShowsItsStatusTextAndResetsTheGauge)
{
    struct Case
    {
        const char* name;
        std::function<void(TZipEngine&)> raise;
        QString expected;
    };
    const Case cases[] = {
        {"adding", [](TZipEngine& e) { e.OnAdding(e, stats(u"docs/sub/a b.txt"_s)); },
         u"Adding \"a b.txt\"."_s},
        {"updating", [](TZipEngine& e) { e.OnUpdating(e, stats(u"u.txt"_s)); },
         u"Updating \"u.txt\"."_s},
        {"deleting", [](TZipEngine& e) { e.OnDeleting(e, u"x/d.txt"_s); },
         u"Deleting \"d.txt\"."_s},
        {"extracting", [](TZipEngine& e) { e.OnExtracting(e, stats(u"x/y/e.bin"_s)); },
         u"Extracting \"e.bin\"."_s},
        {"fixing", [](TZipEngine& e) { e.OnFixing(e, u"f.txt"_s); }, u"Fixing \"f.txt\"."_s},
        {"testing", [](TZipEngine& e) { e.OnTesting(e, stats(u"t/t.txt"_s)); },
         u"Testing \"t.txt\"."_s},
        // Backslashes and colons are ordinary characters of names on this platform.
        {"name with a backslash and a colon",
         [](TZipEngine& e) { e.OnExtracting(e, stats(u"dir/a\\b:c.txt"_s)); },
         u"Extracting \"a\\b:c.txt\"."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before each event so the reset is seen again on every case, not only on the first.
        form().setProgress(60);
        c.raise(engine());
        EXPECT_EQ(status(), c.expected);
        EXPECT_EQ(gauge(), 0);
    }
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());
}

// The record enters with Replace set to 7. Yes turns it into 1 and No into 0, both without
// aborting. Cancel leaves the 7 as it was and sets the engine's abort flag. Unlike the status
// texts, the question quotes the full path "docs/a.txt".
TEST_F(FeedbackTest, ReplaceQuestionAnswers)
{
    struct Case
    {
        BoxAnswer answer;
        int replace; // the record afterwards (it comes in as 7)
        bool abort;
    };
    for (const Case& c : {Case{BoxAnswer::Yes, 1, false}, Case{BoxAnswer::No, 0, false},
                          Case{BoxAnswer::Cancel, 7, true}}) {
        SCOPED_TRACE(int(c.answer));
        // Abort is engine state that stays set between cases, so it is cleared before each one and
        // after the loop.
        engine().setAbort(false);
        m_dialogs.answerBoxes({c.answer});
        TZipReplace replace{u"docs/a.txt"_s, QString(), 7};
        engine().OnReplace(engine(), replace);
        EXPECT_EQ(replace.Replace, c.replace);
        EXPECT_EQ(engine().Abort(), c.abort);
        EXPECT_EQ(m_dialogs.boxes().last(),
                  (ShownBox{BoxKind::Confirmation, BoxButtons::YesNoCancel, u"Win Tarn"_s,
                            u"The file \"docs/a.txt\" already exists. Do you want to replace "
                            "this file?"_s}));
    }
    engine().setAbort(false);
}

// The two answers are used in order. Disk 3 gives the numbered text and Ok leaves abort off. Disk
// 0 gives the "last disk" text and Cancel sets abort.
TEST_F(FeedbackTest, NextDiskQuestion)
{
    m_dialogs.answerBoxes({BoxAnswer::Ok, BoxAnswer::Cancel});
    engine().OnNewdisk(engine(), 3);
    EXPECT_FALSE(engine().Abort());
    engine().OnNewdisk(engine(), 0);
    EXPECT_TRUE(engine().Abort());
    // Cleared before the checks below, so a failed expectation cannot leave the engine aborting.
    engine().setAbort(false);
    EXPECT_EQ(m_dialogs.boxTexts(), (QStringList{u"Please insert disk #3 of the set."_s,
                                                 u"Please insert the last disk of the set."_s}));
    EXPECT_EQ(m_dialogs.boxes().first().buttons, BoxButtons::OkCancel);
}

// One ZipFeedback serves every case, and testing and recurse are switched between cases. With
// testing on, the text becomes "failed test:" and recurse makes no difference. With recurse alone,
// only the reason is shown, without the "Skipping" prefix. An unknown reason (9) gives an empty
// reason, and together with recurse no box appears at all. The gauge is reset in every case.
TEST_F(FeedbackTest, SkipWarningsFollowTestingAndRecurse)
{
    operations::ZipFeedback feedback(form());
    struct Case
    {
        bool testing, recurse;
        int reason;
        QString expected; // empty: no box
    };
    const Case cases[] = {
        {false, false, 0, u"Skipping \"a.txt\", file not found."_s},
        {false, false, 1, u"Skipping \"a.txt\", unknown compression."_s},
        {false, false, 2, u"Skipping \"a.txt\", CRC does not check out."_s},
        {false, false, 3, u"Skipping \"a.txt\", file is already up to date."_s},
        {false, false, 4, u"Skipping \"a.txt\", unable to open file."_s},
        {false, false, 5, u"Skipping \"a.txt\", invalid or no password to decrypt file."_s},
        {false, false, 6, u"Skipping \"a.txt\", file's compressed data is corrupted."_s},
        {false, false, 9, u"Skipping \"a.txt\", "_s},
        {true, false, 2, u"File \"a.txt\" failed test: CRC does not check out."_s},
        {true, true, 6, u"File \"a.txt\" failed test: file's compressed data is corrupted."_s},
        {false, true, 4, u"unable to open file."_s},
        {false, true, 9, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString() + " reason " + std::to_string(c.reason));
        feedback.setTesting(c.testing);
        engine().setRecurse(c.recurse);
        // Boxes pile up across cases, so each case compares against the count before it.
        const qsizetype before = m_dialogs.boxes().size();
        form().setProgress(40);
        feedback.MainZipSkippingFile(TZipSkipping{u"dir/a.txt"_s, quint8(c.reason)});
        EXPECT_EQ(gauge(), 0);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(m_dialogs.boxes().size(), before);
        } else {
            ASSERT_EQ(m_dialogs.boxes().size(), before + 1);
            EXPECT_EQ(m_dialogs.boxes().last().text, c.expected);
            EXPECT_EQ(m_dialogs.boxes().last().kind, BoxKind::Warning);
        }
    }
    engine().setRecurse(false);
}

// The engine password "first" is offered in the field each time, and it stays "first" whichever
// button is pressed. A password typed in this dialog goes only into the query record, and Escape
// counts as Skip.
TEST_F(FeedbackTest, PasswordQueryAppliesSkipsOrSkipsAll)
{
    engine().setPassword(u"first"_s);
    struct Case
    {
        const char* name;
        std::function<void(QDialog&)> press;
        int action;
        QString password;
    };
    // 50 + 40 = 90 characters, ten more than the 80 the query keeps.
    const QString typed = QString(50, u'x') + QString(40, u'y');
    const Case cases[] = {
        {"apply: the first 80 characters",
         [&](QDialog& d) {
             d.findChild<QLineEdit*>(u"Edit1"_s)->setText(typed);
             d.findChild<QPushButton*>(u"Button1"_s)->click();
         },
         zpaTry, typed.left(80)},
        {"skip", [](QDialog& d) { d.findChild<QPushButton*>(u"Button2"_s)->click(); }, zpaSkip,
         QString()},
        {"skip all", [](QDialog& d) { d.findChild<QPushButton*>(u"Button3"_s)->click(); },
         zpaSkipAll, QString()},
        {"escape skips", [](QDialog& d) { d.reject(); }, zpaSkip, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString prompt, offered;
        // The driver runs while OnPwdQuery shows the dialog. It records the prompt and the offered
        // text before pressing anything, because pressing changes the field.
        m_dialogs.driveDialog([&](QDialog& dialog) {
            prompt = dialog.findChild<QLabel*>(u"prompt"_s)->text();
            offered = dialog.findChild<QLineEdit*>(u"Edit1"_s)->text();
            EXPECT_EQ(dialog.windowTitle(), u"Password Required"_s);
            c.press(dialog);
            return dialog.result();
        });
        TZipPwdQuery query{u"docs/secret.txt"_s, QString(), 0};
        engine().OnPwdQuery(engine(), query);
        EXPECT_EQ(query.Action, c.action);
        EXPECT_EQ(query.Password, c.password);
        EXPECT_EQ(prompt, u"The file \"docs/secret.txt\" requires a different password than the "
                          "one set in the options."_s);
        EXPECT_EQ(offered, u"first"_s);
        EXPECT_EQ(engine().Password(), u"first"_s); // for this entry only
    }
}

// Two dialogs are queued and used in order. The first click types a password, presses F1 and
// cancels, so the engine keeps "old". The second click types a new password and presses OK, which
// sets it.
TEST_F(FeedbackTest, PasswordDialogSetsTheEnginePasswordOnOkOnly)
{
    engine().setPassword(u"old"_s);
    QString offered;
    m_dialogs.driveDialog([&](QDialog& dialog) {
        offered = dialog.findChild<QLineEdit*>(u"Edit1"_s)->text();
        // The field hides what is typed.
        EXPECT_EQ(dialog.findChild<QLineEdit*>(u"Edit1"_s)->echoMode(), QLineEdit::Password);
        dialog.findChild<QLineEdit*>(u"Edit1"_s)->setText(u"cancelled"_s);
        // findChild returns the first QShortcut it finds, and the test expects the dialog's F1
        // shortcut to be the only one. Emitting activated runs the same handler the key would.
        Q_EMIT dialog.findChild<QShortcut*>()->activated(); // F1
        return int(QDialog::Rejected);
    });
    m_dialogs.driveDialog([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(u"Edit1"_s)->setText(u"new secret"_s);
        dialog.findChild<QPushButton*>(u"Button1"_s)->click();
        return int(QDialog::Accepted);
    });
    form().Password1Click();
    EXPECT_EQ(offered, u"old"_s);
    EXPECT_EQ(engine().Password(), u"old"_s);
    // F1 opened the guide at the passwords topic.
    ASSERT_NE(form().helpWindow(), nullptr);
    EXPECT_TRUE(form().helpWindow()->isVisible());
    // The line at the browser's top-left corner shows which topic the guide scrolled to.
    EXPECT_EQ(form().helpWindow()->browser()->cursorForPosition(QPoint(4, 4)).block().text(),
              u"Passwords"_s);
    form().Password1Click();
    EXPECT_EQ(engine().Password(), u"new secret"_s);
}
