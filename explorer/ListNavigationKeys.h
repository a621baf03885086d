#pragma once
// The keys that move through an archive's folders, as in a file manager: Enter (or Return) on
// the file list opens the item with the keyboard focus; Backspace and Alt+Up, on the list or the
// folder tree, go to the parent folder. Watches the widgets it is given and reports the keys it
// takes; every other key goes on to the widget.

#include <QObject>

class QWidget;

class ListNavigationKeys : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Enter opens items of `list` (and of its children); the parent keys work on both.
    void watch(QWidget* list, QWidget* tree);

Q_SIGNALS:
    void openRequested();
    void parentRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_list = nullptr;
};
