#pragma once
// The dialog service's stand-in for a person, for window tests.
//
//   RecordingDialogHandler dialogs;
//   ScopedDialogHandler installed(dialogs);
//   dialogs.answerBoxes({BoxAnswer::Yes});
//   dialogs.driveDialog([](QDialog& d) { d.findChild<QLineEdit*>("Edit1")->setText("x");
//                                        return int(QDialog::Accepted); });
//   ... run the command ...
//   EXPECT_EQ(dialogs.boxes(), (QList<ShownBox>{{BoxKind::Confirmation, ...}}));
//
// Boxes, dialogs and pickers are answered from their own queues, in order. With a queue empty:
// an Ok-only box gets Ok; a box with a choice is refused (Cancel when it has one, else No)
// unless setAcceptByDefault(true) makes it accepted (Ok or Yes); a dialog is rejected; a
// picker is cancelled (empty list). A canned box answer that is not one of the box's buttons
// fails the test, since the code under test could never have been given it.

#include "QtPrinters.h"
#include "platform/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <ostream>

class QDialog;

namespace testsupport {

struct ShownBox
{
    platform::BoxKind kind = platform::BoxKind::Plain;
    platform::BoxButtons buttons = platform::BoxButtons::Ok;
    QString title;
    QString text;

    friend bool operator==(const ShownBox&, const ShownBox&) = default;
};
void PrintTo(const ShownBox& box, std::ostream* os);

struct ShownDialog
{
    QString className; // the dialog's C++ class, from its meta-object
    QString objectName;
    QString title;
};

class RecordingDialogHandler : public platform::DialogHandler
{
public:
    // Sets what the dialog would hold when the person closes it and returns exec()'s result.
    // A driver may close the dialog itself (click a button, call accept()); if it leaves the
    // dialog open, the handler closes it with the returned value through accept(), reject() or
    // done(), so the dialog's own overrides run as they would for a person.
    using DialogDriver = std::function<int(QDialog&)>;

    void answerBoxes(std::initializer_list<platform::BoxAnswer> answers);
    void driveDialog(DialogDriver driver);
    void answerPick(const QStringList& answer);
    void setAcceptByDefault(bool accept) { m_acceptByDefault = accept; }

    const QList<ShownBox>& boxes() const { return m_boxes; }
    const QList<ShownDialog>& dialogs() const { return m_dialogs; }
    const QList<platform::PickerRequest>& picks() const { return m_picks; }
    // The texts of the boxes shown, in order: the short form most tests compare.
    QStringList boxTexts() const;
    // True when every canned answer and driver has been used.
    bool allAnswersUsed() const;

    platform::BoxAnswer messageBox(const platform::MessageBoxRequest& request) override;
    int runDialog(QDialog& dialog) override;
    QStringList pick(const platform::PickerRequest& request) override;

private:
    platform::BoxAnswer defaultAnswer(platform::BoxButtons buttons) const;

    std::deque<platform::BoxAnswer> m_boxAnswers;
    std::deque<DialogDriver> m_dialogDrivers;
    std::deque<QStringList> m_pickAnswers;
    bool m_acceptByDefault = false;
    QList<ShownBox> m_boxes;
    QList<ShownDialog> m_dialogs;
    QList<platform::PickerRequest> m_picks;
};

} // namespace testsupport
