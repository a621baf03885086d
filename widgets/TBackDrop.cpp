/*
 * A child widget that paints a gradient from a pure colour to black behind its parent's other
 * children. An event filter keeps it the size of its parent. The paint event splits the width or
 * height into 256 bands, one-sided or mirrored about the middle, using BandEdge for positions and
 * BandColor for shades.
 */
#include "widgets/TBackDrop.h"

#include <QEvent>
#include <QPainter>

TBackDrop::TBackDrop(QWidget* parent) : QWidget(parent)
{
    // The bands cover the whole widget from 0 to its full size, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (parent) {
        setGeometry(parent->rect());
        // The parent's resizes are watched so the backdrop keeps covering it, and lowering it
        // places it below its siblings.
        parent->installEventFilter(this);
        lower();
    }
}

void TBackDrop::setDirection(TDirection direction)
{
    m_direction = direction;
    update();
}

void TBackDrop::setColor(TBackClrs color)
{
    m_color = color;
    update();
}

bool TBackDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Returning false lets the parent still handle every event.
    return false;
}

QColor TBackDrop::PureColor(TBackClrs color)
{
    switch (color) {
    case clRed:
        return {255, 0, 0};
    case clLime:
        return {0, 255, 0};
    case clYellow:
        return {255, 255, 0};
    case clBlue:
        return {0, 0, 255};
    case clFuchsia:
        return {255, 0, 255};
    case clAqua:
        return {0, 255, 255};
    case clWhite:
        return {255, 255, 255};
    }
    // Any value not listed gives blue.
    return {0, 0, 255};
}

int TBackDrop::BandEdge(int i, int size)
{
    // Rounds i * size / 256 to the nearest integer. With a size of 100, band 128 starts at 25856 /
    // 512 = 50, and band 256 ends at exactly 100.
    return int((qint64(i) * size * 2 + 256) / 512);
}

QColor TBackDrop::BandColor(int i, const QColor& from, const QColor& to)
{
    const auto part = [i](int a, int b) {
        const int delta = (b - a) * i;
        // Adds the difference times i / 255, rounded half away from zero. For example, going from
        // 255 to 0 at i = 128 gives 255 - 128 = 127, and i = 255 gives the end colour exactly.
        return a + (delta >= 0 ? (delta * 2 + 255) / 510 : -((-delta * 2 + 255) / 510));
    };
    return {part(from.red(), to.red()), part(from.green(), to.green()),
            part(from.blue(), to.blue())};
}

void TBackDrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor pure = PureColor(m_color);
    const QColor black(0, 0, 0);
    // Left, right and the vertical directions draw vertical stripes across the width. The others
    // draw horizontal stripes down the height.
    const bool vertical = m_direction == bdLeft || m_direction == bdRight ||
                          m_direction == bdVertIn || m_direction == bdVertOut;
    const int size = vertical ? width() : height();
    const auto fill = [&](int from, int to, const QColor& colour) {
        if (to <= from) return;
        if (vertical)
            painter.fillRect(from, 0, to - from, height(), colour);
        else
            painter.fillRect(0, from, width(), to - from, colour);
    };
    // This depends on the enum order: bdHorzIn and everything after it count as two-sided.
    const bool twoSided = m_direction >= bdHorzIn;
    if (!twoSided) {
        const bool colourFirst = m_direction == bdUp || m_direction == bdLeft;
        for (int i = 0; i < 256; ++i)
            fill(BandEdge(i, size), BandEdge(i + 1, size),
                 colourFirst ? BandColor(i, pure, black) : BandColor(i, black, pure));
        return;
    }
    // Two-sided: each half a full gradient, meeting in the middle; "In" runs the colour at the
    // edges to black in the middle, "Out" the other way.
    const bool colourAtEdges = m_direction == bdHorzIn || m_direction == bdVertIn;
    // For an odd size such as 101, the first half is 50 pixels and the mirrored half 51.
    const int half = size / 2;
    for (int i = 0; i < 256; ++i) {
        const QColor colour = colourAtEdges ? BandColor(i, pure, black) : BandColor(i, black, pure);
        fill(BandEdge(i, half), BandEdge(i + 1, half), colour);
        // The mirrored band is measured back from the far edge, so both halves reach the middle
        // with the same shade.
        fill(size - BandEdge(i + 1, size - half), size - BandEdge(i, size - half), colour);
    }
}
