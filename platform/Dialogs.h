#pragma once
// The one road by which every message box and modal dialog is shown.
//
// Without a handler the boxes are real Qt message boxes and dialogs run with exec().
// Tests install a DialogHandler that answers boxes, drives dialogs and records what was shown.

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace platform {

enum class BoxKind { Information, Warning, Error, Confirmation, Plain };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest
{
    BoxKind kind = BoxKind::Plain;
    BoxButtons buttons = BoxButtons::Ok;
    QString title; // empty: the application's name (filled in before a handler sees it)
    QString text;
};

// What the standard file, folder and font pickers ask; the answer is a path (or font
// description), empty when cancelled. For Font, startPath carries the starting font's
// description (QFont::toString()) and the answer is the chosen font's description.
enum class PickerKind { OpenFile, OpenFiles, SaveFile, Folder, Font };
struct PickerRequest
{
    PickerKind kind = PickerKind::OpenFile;
    QString title;
    QString startPath;
    QString filter; // Qt filter text, "Zip files (*.zip);;All files (*)"
};

class DialogHandler
{
public:
    virtual ~DialogHandler() = default;
    virtual BoxAnswer messageBox(const MessageBoxRequest& request) = 0;
    // Drives a modal dialog to its end and returns what exec() would have returned.
    virtual int runDialog(QDialog& dialog) = 0;
    // Answers a standard picker; an empty list means cancelled.
    virtual QStringList pick(const PickerRequest& request) = 0;
};

class Dialogs
{
public:
    // The handler is not owned; pass nullptr to go back to real dialogs.
    static void setHandler(DialogHandler* handler);
    static DialogHandler* handler();

    // The answer is the button chosen; a box closed without a button (Escape, the window's
    // close button) gives Cancel when it has one, else No when it has one, else Ok.
    static BoxAnswer message(BoxKind kind, const QString& text, BoxButtons buttons = BoxButtons::Ok,
                             const QString& title = QString(), QWidget* parent = nullptr);
    static int exec(QDialog& dialog);
    static QStringList pick(const PickerRequest& request, QWidget* parent = nullptr);
};

} // namespace platform
