/*
 * Keeps the full path apart from the text shown, and elides it again from the middle whenever the
 * path or the label's width changes.
 */
#include "explorer/PathLabel.h"

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    // Plain text format keeps the characters of a path from being read as rich-text markup.
    setTextFormat(Qt::PlainText);
}

void PathLabel::setPath(const QString& path)
{
    if (path == m_path) return;
    m_path = path;
    setToolTip(path);
    fit();
}

QSize PathLabel::minimumSizeHint() const
{
    // A zero minimum width lets layouts shrink the label as far as they like; elision shortens the
    // text to fit.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void PathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void PathLabel::fit()
{
    // Margins on both sides and 2 more pixels are taken from the width, and a negative result
    // becomes 0.
    const int room = contentsRect().width() - 2 * margin() - 2;
    setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, std::max(room, 0)));
}
