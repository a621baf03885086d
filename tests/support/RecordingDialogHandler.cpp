/*
 * Each request is recorded first and then answered from the front of its own queue, with a default
 * once that queue is empty. A message box's canned answer is checked against the box's buttons. A
 * mismatch is reported as a non-fatal failure, and the answer is still returned. Dialogs are shown
 * modally without an event loop, handed to the queued driver, and closed through their own accept,
 * reject or done.
 */
#include "RecordingDialogHandler.h"

#include <QDialog>
#include <gtest/gtest.h>
#include <sstream>

using platform::BoxAnswer;
using platform::BoxButtons;

namespace testsupport {

namespace {

// True when the button set holds the answer; YesNoCancel holds every answer but Ok.
bool offers(BoxButtons buttons, BoxAnswer answer)
{
    switch (buttons) {
    case BoxButtons::Ok:
        return answer == BoxAnswer::Ok;
    case BoxButtons::OkCancel:
        return answer == BoxAnswer::Ok || answer == BoxAnswer::Cancel;
    case BoxButtons::YesNo:
        return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
    case BoxButtons::YesNoCancel:
        return answer != BoxAnswer::Ok;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// Brings the dialog to its end with `result` the way its own buttons would.
void close(QDialog& dialog, int result)
{
    if (result == QDialog::Accepted)
        dialog.accept();
    else if (result == QDialog::Rejected)
        dialog.reject();
    else
        dialog.done(result);
}

} // namespace

void PrintTo(const ShownBox& box, std::ostream* os)
{
    *os << '{';
    platform::PrintTo(box.kind, os);
    *os << ", ";
    platform::PrintTo(box.buttons, os);
    *os << ", ";
    ::PrintTo(box.title, os);
    *os << ", ";
    ::PrintTo(box.text, os);
    *os << '}';
}

void RecordingDialogHandler::answerBoxes(std::initializer_list<BoxAnswer> answers)
{
    // Appended, so answers given over several calls are used in the order given.
    m_boxAnswers.insert(m_boxAnswers.end(), answers);
}

void RecordingDialogHandler::driveDialog(DialogDriver driver)
{
    m_dialogDrivers.push_back(std::move(driver));
}

void RecordingDialogHandler::answerPick(const QStringList& answer)
{
    m_pickAnswers.push_back(answer);
}

QStringList RecordingDialogHandler::boxTexts() const
{
    QStringList texts;
    for (const ShownBox& box : m_boxes)
        texts.append(box.text);
    return texts;
}

bool RecordingDialogHandler::allAnswersUsed() const
{
    // Only the queues count; the recorded history is ignored.
    return m_boxAnswers.empty() && m_dialogDrivers.empty() && m_pickAnswers.empty();
}

BoxAnswer RecordingDialogHandler::defaultAnswer(BoxButtons buttons) const
{
    switch (buttons) {
    case BoxButtons::Ok:
        return BoxAnswer::Ok;
    case BoxButtons::OkCancel:
        return m_acceptByDefault ? BoxAnswer::Ok : BoxAnswer::Cancel;
    case BoxButtons::YesNo:
        return m_acceptByDefault ? BoxAnswer::Yes : BoxAnswer::No;
    case BoxButtons::YesNoCancel:
        return m_acceptByDefault ? BoxAnswer::Yes : BoxAnswer::Cancel;
    }
    return BoxAnswer::Ok;
}

BoxAnswer RecordingDialogHandler::messageBox(const platform::MessageBoxRequest& request)
{
    // Recorded before answering, so boxes() also lists boxes that got the default answer.
    m_boxes.append({request.kind, request.buttons, request.title, request.text});
    if (m_boxAnswers.empty()) return defaultAnswer(request.buttons);
    const BoxAnswer answer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    if (!offers(request.buttons, answer)) {
        std::ostringstream message;
        message << "canned answer ";
        platform::PrintTo(answer, &message);
        message << " is not a button of the box ";
        PrintTo(m_boxes.last(), &message);
        // Non-fatal: the test goes on, and the code under test still receives the mismatched
        // answer.
        ADD_FAILURE() << message.str();
    }
    return answer;
}

int RecordingDialogHandler::runDialog(QDialog& dialog)
{
    m_dialogs.append({QString::fromLatin1(dialog.metaObject()->className()), dialog.objectName(),
                      dialog.windowTitle()});
    // This default returns Rejected, which close() turns into reject().
    DialogDriver driver = [](QDialog&) { return int(QDialog::Rejected); };
    if (!m_dialogDrivers.empty()) {
        driver = std::move(m_dialogDrivers.front());
        m_dialogDrivers.pop_front();
    }

    // Shown as exec() would show it, so the dialog's show-time set-up runs before the driver.
    const bool wasShowModal = dialog.testAttribute(Qt::WA_ShowModal);
    dialog.setAttribute(Qt::WA_ShowModal, true);
    // Clears any result left from an earlier showing, so result() reflects only this run.
    dialog.setResult(0);
    dialog.show();
    const int result = driver(dialog);
    // A driver that already closed the dialog keeps the result it set, and its returned value is
    // then ignored.
    if (dialog.isVisible()) close(dialog, result);
    if (dialog.isVisible()) {
        ADD_FAILURE() << "dialog " << dialog.metaObject()->className()
                      << " stayed open after its driver returned " << result;
        // Forced shut so that a failing test leaves no visible dialog behind.
        dialog.done(QDialog::Rejected);
    }
    // Puts the attribute back, so the dialog's modality outside this call is unchanged.
    dialog.setAttribute(Qt::WA_ShowModal, wasShowModal);
    // Uses result() rather than the driver's value, because a button or accept() may have set it.
    return dialog.result();
}

QStringList RecordingDialogHandler::pick(const platform::PickerRequest& request)
{
    m_picks.append(request);
    // The request is recorded even when the picker is cancelled.
    if (m_pickAnswers.empty()) return QStringList();
    QStringList answer = m_pickAnswers.front();
    m_pickAnswers.pop_front();
    return answer;
}

} // namespace testsupport
