/*
 * Tests the dialog plumbing used by tests. A RecordingDialogHandler is installed for a scope by
 * ScopedDialogHandler and intercepts Dialogs::message, Dialogs::exec and Dialogs::pick. It records
 * every box, dialog and picker request and answers from queues filled by answerBoxes, driveDialog
 * and answerPick, taking answers in call order, then falls back to defaults once the queue is
 * empty. Without a handler, Dialogs shows real Qt message boxes and file dialogs, which whenModal
 * answers here. NameDialog acts as a validating dialog whose OK is refused while its field is
 * empty.
 */
#include "platform/Dialogs.h"

#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"
#include "WhenModal.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace platform;
using namespace testsupport;

namespace {

// A dialog whose OK refuses to close while its field is empty, like the validating dialogs of
// the windows.
class NameDialog : public QDialog
{
public:
    // The object names NameEdit and NameDialog are what drivers look up and what the handler
    // records.
    NameDialog()
    {
        auto* layout = new QVBoxLayout(this);
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("NameEdit"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(m_name);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        setObjectName(QStringLiteral("NameDialog"));
        setWindowTitle(QStringLiteral("Name"));
    }
    void accept() override
    {
        // With an empty field accept() does nothing, so the dialog stays open; the handler reports
        // this as a failure.
        if (!m_name->text().isEmpty()) QDialog::accept();
    }
    QString name() const { return m_name->text(); }
    QLineEdit* m_name;
};

} // namespace

TEST(RecordingDialogHandler, RecordsBoxesAndAnswersFromQueueThenDefaults)
{
    RecordingDialogHandler dialogs;
    ScopedDialogHandler installed(dialogs);
    dialogs.answerBoxes({BoxAnswer::Yes, BoxAnswer::Ok});

    // The first two cases use up the two queued answers. After that, Ok-only boxes get Ok, YesNo
    // boxes get No, and boxes with a Cancel button get Cancel.
    const struct
    {
        BoxKind kind;
        BoxButtons buttons;
        const char* text;
        BoxAnswer expected;
    } cases[] = {
        {BoxKind::Confirmation, BoxButtons::YesNoCancel, "Replace a.txt?", BoxAnswer::Yes},
        {BoxKind::Warning, BoxButtons::OkCancel, "Continue?", BoxAnswer::Ok},
        // queue empty from here: refusing defaults, Ok for Ok-only boxes
        {BoxKind::Error, BoxButtons::Ok, "Failed", BoxAnswer::Ok},
        {BoxKind::Confirmation, BoxButtons::YesNo, "Sure?", BoxAnswer::No},
        {BoxKind::Confirmation, BoxButtons::YesNoCancel, "Save?", BoxAnswer::Cancel},
        {BoxKind::Information, BoxButtons::OkCancel, "Go?", BoxAnswer::Cancel},
    };
    QList<ShownBox> expectedBoxes;
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Dialogs::message(c.kind, text, c.buttons, QStringLiteral("T")), c.expected)
            << c.text;
        // Each record holds kind, buttons, title and text; the title "T" is passed explicitly, so
        // no default title applies.
        expectedBoxes.append({c.kind, c.buttons, QStringLiteral("T"), text});
    }
    EXPECT_EQ(dialogs.boxes(), expectedBoxes);
    // Two answers were queued and both were used by the first two boxes.
    EXPECT_TRUE(dialogs.allAnswersUsed());

    // setAcceptByDefault switches the empty-queue fallback to the accepting button: Yes for YesNo,
    // Ok for OkCancel.
    dialogs.setAcceptByDefault(true);
    EXPECT_EQ(Dialogs::message(BoxKind::Confirmation, QStringLiteral("?"), BoxButtons::YesNo),
              BoxAnswer::Yes);
    EXPECT_EQ(Dialogs::message(BoxKind::Warning, QStringLiteral("?"), BoxButtons::OkCancel),
              BoxAnswer::Ok);
}

TEST(RecordingDialogHandler, EmptyTitleBecomesApplicationName)
{
    RecordingDialogHandler dialogs;
    ScopedDialogHandler installed(dialogs);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Win Tarn"));
    Dialogs::message(BoxKind::Information, QStringLiteral("Done"));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    // An empty title is recorded as the application display name set just before.
    EXPECT_EQ(dialogs.boxes()[0].title, QStringLiteral("Win Tarn"));
}

TEST(RecordingDialogHandler, DrivesDialogsThroughTheirOwnAcceptAndRejects)
{
    RecordingDialogHandler dialogs;
    ScopedDialogHandler installed(dialogs);

    // The driver sets a field and returns Accepted: the dialog's accept() runs and keeps it.
    dialogs.driveDialog([](QDialog& d) {
        // The dialog is shown while the driver runs. Returning Accepted makes the handler call the
        // dialog's own accept(), so its validation still applies.
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit*>(QStringLiteral("NameEdit"))->setText(QStringLiteral("a.zip"));
        return int(QDialog::Accepted);
    });
    NameDialog first;
    QSignalSpy accepted(&first, &QDialog::accepted);
    // exec returns Accepted, the accepted signal fires once, and the dialog is hidden afterwards.
    EXPECT_EQ(Dialogs::exec(first), QDialog::Accepted);
    EXPECT_EQ(first.name(), QStringLiteral("a.zip"));
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(first.isVisible());

    // A driver may press the dialog's own buttons and return anything.
    dialogs.driveDialog([](QDialog& d) {
        auto* box = d.findChild<QDialogButtonBox*>();
        // The Cancel click rejects the dialog, and that outcome wins over the driver's returned
        // Accepted.
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    NameDialog second;
    EXPECT_EQ(Dialogs::exec(second), QDialog::Rejected);

    // No driver left: rejected, unchanged.
    NameDialog third;
    // With no driver queued, the dialog is rejected and its field is left untouched.
    EXPECT_EQ(Dialogs::exec(third), QDialog::Rejected);
    EXPECT_TRUE(third.name().isEmpty());

    // Every exec is recorded, including the one that had no driver.
    ASSERT_EQ(dialogs.dialogs().size(), 3);
    EXPECT_EQ(dialogs.dialogs()[0].objectName, QStringLiteral("NameDialog"));
    EXPECT_EQ(dialogs.dialogs()[0].title, QStringLiteral("Name"));
}

TEST(RecordingDialogHandler, AnswersPickersFromQueueThenCancels)
{
    RecordingDialogHandler dialogs;
    ScopedDialogHandler installed(dialogs);
    dialogs.answerPick({QStringLiteral("/tmp/a.zip")});

    PickerRequest request;
    request.kind = PickerKind::OpenFile;
    request.title = QStringLiteral("Open");
    EXPECT_EQ(Dialogs::pick(request), QStringList{QStringLiteral("/tmp/a.zip")});
    // The queue held one pick, so the second request gets an empty list; both requests are
    // recorded.
    EXPECT_TRUE(Dialogs::pick(request).isEmpty());
    ASSERT_EQ(dialogs.picks().size(), 2);
    EXPECT_EQ(dialogs.picks()[0].title, QStringLiteral("Open"));
}

// Mistakes in a test's script fail that test instead of passing silently or hanging.
TEST(RecordingDialogHandler, FailsOnImpossibleAnswersAndDialogsLeftOpen)
{
    RecordingDialogHandler dialogs;
    ScopedDialogHandler installed(dialogs);
    dialogs.answerBoxes({BoxAnswer::Yes});
    // Yes is not a button of an OkCancel box, so the handler records a non-fatal failure instead
    // of returning it.
    EXPECT_NONFATAL_FAILURE(
        Dialogs::message(BoxKind::Warning, QStringLiteral("Go?"), BoxButtons::OkCancel),
        "is not a button of the box");

    // OK with the field empty is refused by the dialog, so it would never have closed.
    dialogs.driveDialog([](QDialog&) { return int(QDialog::Accepted); });
    NameDialog dialog;
    int result = -1;
    // The driver returns Accepted but accept() refuses the empty field. The handler fails the test
    // with "stayed open", returns Rejected and hides the dialog so the test does not hang.
    EXPECT_NONFATAL_FAILURE(result = Dialogs::exec(dialog), "stayed open");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ScopedDialogHandler, PutsBackThePreviousHandler)
{
    RecordingDialogHandler outer;
    RecordingDialogHandler inner;
    {
        ScopedDialogHandler installOuter(outer);
        {
            ScopedDialogHandler installInner(inner);
            // Handlers nest like a stack: each scope's end restores the one before, down to none.
            EXPECT_EQ(Dialogs::handler(), &inner);
        }
        EXPECT_EQ(Dialogs::handler(), &outer);
    }
    EXPECT_EQ(Dialogs::handler(), nullptr);
}

// Without a handler the boxes are real message boxes that a person answers.
TEST(Dialogs, WithoutHandlerShowsRealMessageBox)
{
    // Relies on no earlier test leaving a handler installed; otherwise the box would be answered
    // by that handler.
    ASSERT_EQ(Dialogs::handler(), nullptr);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    whenModal([&](QWidget* w) {
        // whenModal hands over the modal widget; anything but a QMessageBox fails and is closed so
        // message() can return.
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            ADD_FAILURE() << "not a message box";
            w->close();
            return;
        }
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(Dialogs::message(BoxKind::Confirmation, QStringLiteral("Overwrite a.txt?"),
                               BoxButtons::YesNoCancel, QStringLiteral("Confirm")),
              BoxAnswer::No);
    // Confirmation maps to the Question icon, and YesNoCancel maps to the three matching standard
    // buttons.
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(title, QStringLiteral("Confirm"));
    EXPECT_EQ(text, QStringLiteral("Overwrite a.txt?"));
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    // Escape closes a box with a Cancel button as Cancel.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Escape on a box that has Cancel answers Cancel.
    EXPECT_EQ(Dialogs::message(BoxKind::Warning, QStringLiteral("Go on?"), BoxButtons::OkCancel),
              BoxAnswer::Cancel);
}

TEST(Dialogs, WithoutHandlerShowsRealFilePicker)
{
    ASSERT_EQ(Dialogs::handler(), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    whenModal([](QWidget* w) {
        // The callback looks for the widget named fileNameEdit inside the dialog; if it is absent
        // the test fails and closes the dialog rather than waiting.
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "no file name field";
            w->close();
            return;
        }
        QTest::keyClicks(edit, QStringLiteral("new.zip"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    PickerRequest request;
    request.kind = PickerKind::SaveFile;
    request.startPath = folder.path();
    request.filter = QStringLiteral("Zip files (*.zip)");
    // The typed name is returned as one full path inside the start folder.
    EXPECT_EQ(Dialogs::pick(request), QStringList{folder.filePath(QStringLiteral("new.zip"))});
}
