/*
 * Filters key presses on two widgets and their children. It turns Enter in the list, and Backspace
 * or Alt+Up anywhere watched, into signals, and consumes those keys.
 */
#include "explorer/ListNavigationKeys.h"

#include <QKeyEvent>
#include <QWidget>

void ListNavigationKeys::watch(QWidget* list, QWidget* tree)
{
    m_list = list;
    // Key presses go to the focused child (for example a view's viewport), so every child that
    // exists at this call is watched as well.
    for (QWidget* widget : {list, tree}) {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
}

bool ListNavigationKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Enter counts only when it arrives at the list or one of its descendants; the parent keys
    // below are taken from both watched widgets.
    const bool inList = widget != nullptr && (widget == m_list || m_list->isAncestorOf(widget));
    if (inList && modifiers == Qt::NoModifier &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        Q_EMIT openRequested();
        // Returning true consumes the key, so the view does not act on it as well.
        return true;
    }
    if ((key->key() == Qt::Key_Backspace && modifiers == Qt::NoModifier) ||
        (key->key() == Qt::Key_Up && modifiers == Qt::AltModifier)) {
        Q_EMIT parentRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
