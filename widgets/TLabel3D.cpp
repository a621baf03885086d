/*
 * Paints the label text three times at different offsets for a raised look, keeping the label's
 * own alignment and word wrap.
 */
#include "widgets/TLabel3D.h"

#include <QPainter>

TLabel3D::TLabel3D(QWidget* parent) : QLabel(parent) {}

void TLabel3D::setFaceColor(const QColor& color)
{
    m_face = color;
    update();
}

QSize TLabel3D::sizeHint() const
{
    return QLabel::sizeHint() + QSize(4, 4);
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    // The 2-pixel inset leaves room for the offset copies and matches the 4 pixels that sizeHint
    // adds.
    const QRect area = contentsRect().adjusted(2, 2, -2, -2);
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    painter.setPen(m_face.lighter(180));
    painter.drawText(area.translated(-1, -1), flags, text());
    painter.setPen(Qt::black);
    painter.drawText(area.translated(2, 2), flags, text());
    painter.setPen(m_face);
    painter.drawText(area, flags, text());
}
