#pragma once
// Marks which pane has the keyboard focus: the header of the pane that holds the focus widget
// is drawn in the selection colours, the other headers in the window's own. The mark is also
// the header's "paneFocused" property.

#include <QList>
#include <QObject>
#include <utility>

class QWidget;

class PaneFocusMarker : public QObject
{
    Q_OBJECT

public:
    explicit PaneFocusMarker(QObject* parent = nullptr);

    // `header` is marked while the focus is in `pane` or one of its children.
    void addPane(QWidget* pane, QWidget* header);

private:
    void focusChanged(QWidget* now);

    QList<std::pair<QWidget*, QWidget*>> m_panes;
};
