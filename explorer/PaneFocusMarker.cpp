/*
 * Follows the application's focus changes. For each registered pair it gives the header the
 * highlight palette while the focus is in the pane, and the parent's palette otherwise, mirroring
 * the state in the "paneFocused" property.
 */
#include "explorer/PaneFocusMarker.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

PaneFocusMarker::PaneFocusMarker(QObject* parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void PaneFocusMarker::addPane(QWidget* pane, QWidget* header)
{
    m_panes.append(std::make_pair(pane, header));
    // Every header starts unmarked, which the first focus change compares against.
    header->setProperty("paneFocused", false);
}

void PaneFocusMarker::focusChanged(QWidget* now)
{
    for (const auto& [pane, header] : m_panes) {
        const bool focused = now != nullptr && (now == pane || pane->isAncestorOf(now));
        // Headers whose state did not change are skipped, so moving the focus inside one pane does
        // not touch any palette.
        if (header->property("paneFocused").toBool() == focused) continue;
        header->setProperty("paneFocused", focused);
        // The base palette comes from the header's parent, so an unmarked header matches its
        // surroundings; a header with no parent uses the application palette.
        QPalette palette = header->parentWidget() != nullptr ? header->parentWidget()->palette()
                                                             : QApplication::palette();
        if (focused) {
            palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
            palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
        }
        // Auto-fill is needed for the Window colour to be painted; when it is off, the unmarked
        // header shows the background behind it.
        header->setAutoFillBackground(focused);
        header->setPalette(palette);
    }
}
