/*
 * Draws the gauge on black with the boxes left to right: the first LitBoxes in the box colour and
 * the rest darker. Each setter repaints.
 */
#include "widgets/TBoxGauge.h"

#include <QPainter>

TBoxGauge::TBoxGauge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TBoxGauge::setProgress(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == m_progress) return;
    m_progress = percent;
    update();
}

void TBoxGauge::setBoxCount(int count)
{
    m_boxCount = qMax(1, count);
    update();
}

void TBoxGauge::setBoxColor(const QColor& color)
{
    m_boxColor = color;
    update();
}

void TBoxGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const int gap = 2;
    const int inner = width() - gap;
    const int lit = LitBoxes();
    for (int i = 0; i < m_boxCount; ++i) {
        // The left edge starts a gap past the previous right edge. With width 104 and 17 boxes,
        // inner is 102, box 0 spans 2 to 6 and box 1 spans 8 to 12.
        const int left = gap + i * inner / m_boxCount;
        const int right = (i + 1) * inner / m_boxCount;
        const QRect box(left, gap, right - left, height() - 2 * gap);
        painter.fillRect(box, i < lit ? m_boxColor : m_boxColor.darker(400));
    }
}
