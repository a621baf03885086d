/*
 * Routes message boxes, modal dialogs and file, folder and font pickers either to an installed
 * DialogHandler or to real Qt widgets. A file-level pointer holds the handler, and message, exec
 * and pick each check it first, so a handler set with setHandler takes over every later call until
 * nullptr is set again. Without a handler, message turns the request's kind and buttons into a
 * QMessageBox icon and standard buttons, runs the box modally and maps the clicked button back to
 * a BoxAnswer. pick calls the matching static QFileDialog or QFontDialog function and wraps a
 * single answer in a list.
 */
#include "platform/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace platform {

namespace {

// Not owned here; one pointer for the whole process, in effect until setHandler is called again.
DialogHandler* s_handler = nullptr;

QMessageBox::Icon iconOf(BoxKind kind)
{
    // Plain breaks out of the switch and reaches NoIcon, so a plain box shows no icon.
    switch (kind) {
    case BoxKind::Information:
        return QMessageBox::Information;
    case BoxKind::Warning:
        return QMessageBox::Warning;
    case BoxKind::Error:
        return QMessageBox::Critical;
    case BoxKind::Confirmation:
        return QMessageBox::Question;
    case BoxKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(BoxButtons buttons)
{
    // Ok breaks out to the single Ok button below, the same result a default branch would give.
    switch (buttons) {
    case BoxButtons::Ok:
        break;
    case BoxButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The first button is the default one, as in the old message boxes.
QMessageBox::StandardButton defaultButtonOf(BoxButtons buttons)
{
    // YesNo and YesNoCancel make Yes the default, so pressing Enter on such a box answers Yes.
    return buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel ? QMessageBox::Ok
                                                                        : QMessageBox::Yes;
}

BoxAnswer answerWithoutButton(BoxButtons buttons)
{
    // Picks the answer for a box closed without a button: Cancel when the set has it, else No,
    // else Ok; a YesNo box closed with Escape gives No.
    switch (buttons) {
    case BoxButtons::Ok:
        break;
    case BoxButtons::OkCancel:
    case BoxButtons::YesNoCancel:
        return BoxAnswer::Cancel;
    case BoxButtons::YesNo:
        return BoxAnswer::No;
    }
    return BoxAnswer::Ok;
}

BoxAnswer answerOf(QMessageBox::StandardButton clicked, BoxButtons buttons)
{
    switch (clicked) {
    case QMessageBox::Ok:
        return BoxAnswer::Ok;
    case QMessageBox::Cancel:
        return BoxAnswer::Cancel;
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    // Reached with NoButton when nothing was clicked, and for any other standard button.
    default:
        return answerWithoutButton(buttons);
    }
}

BoxAnswer showMessageBox(const MessageBoxRequest& request, QWidget* parent)
{
    QMessageBox box(iconOf(request.kind), request.title, request.text, buttonsOf(request.buttons),
                    parent);
    box.setDefaultButton(defaultButtonOf(request.buttons));
    // The answer is taken from clickedButton rather than from exec's return value; a null button
    // becomes NoButton and then the closed-box answer.
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return answerOf(clicked ? box.standardButton(clicked) : QMessageBox::NoButton, request.buttons);
}

QStringList showPicker(const PickerRequest& request, QWidget* parent)
{
    // Qt's own dialogs are used instead of the platform's native ones for every file and folder
    // picker.
    const QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    QString single;
    switch (request.kind) {
    case PickerKind::OpenFile:
        single = QFileDialog::getOpenFileName(parent, request.title, request.startPath,
                                              request.filter, nullptr, options);
        break;
    case PickerKind::OpenFiles:
        // The list comes back as the dialog gives it, empty when cancelled, so it skips the
        // single-result wrapping.
        return QFileDialog::getOpenFileNames(parent, request.title, request.startPath,
                                             request.filter, nullptr, options);
    case PickerKind::SaveFile:
        single = QFileDialog::getSaveFileName(parent, request.title, request.startPath,
                                              request.filter, nullptr, options);
        break;
    case PickerKind::Folder:
        single = QFileDialog::getExistingDirectory(parent, request.title, request.startPath,
                                                   options | QFileDialog::ShowDirsOnly);
        break;
    case PickerKind::Font: {
        QFont initial;
        // startPath holds a QFont::toString description here; an empty one keeps a default QFont
        // as the start.
        if (!request.startPath.isEmpty()) initial.fromString(request.startPath);
        bool accepted = false;
        const QFont chosen = QFontDialog::getFont(&accepted, initial, parent, request.title,
                                                  QFontDialog::DontUseNativeDialog);
        // A cancelled font dialog leaves single empty, which becomes an empty list below.
        if (accepted) single = chosen.toString();
        break;
    }
    }
    // A single empty answer means cancelled, so the caller gets an empty list rather than a list
    // holding one empty string.
    return single.isEmpty() ? QStringList() : QStringList{single};
}

} // namespace

void Dialogs::setHandler(DialogHandler* handler)
{
    s_handler = handler;
}

DialogHandler* Dialogs::handler()
{
    return s_handler;
}

BoxAnswer Dialogs::message(BoxKind kind, const QString& text, BoxButtons buttons,
                           const QString& title, QWidget* parent)
{
    MessageBoxRequest request;
    request.kind = kind;
    request.buttons = buttons;
    // The title is filled in before the handler sees the request, so a handler records the same
    // title a real box would show.
    request.title = title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
    request.text = text;
    if (s_handler) return s_handler->messageBox(request);
    return showMessageBox(request, parent);
}

int Dialogs::exec(QDialog& dialog)
{
    // The handler is expected to return what dialog.exec() would have returned.
    if (s_handler) return s_handler->runDialog(dialog);
    return dialog.exec();
}

QStringList Dialogs::pick(const PickerRequest& request, QWidget* parent)
{
    if (s_handler) return s_handler->pick(request);
    return showPicker(request, parent);
}

} // namespace platform
