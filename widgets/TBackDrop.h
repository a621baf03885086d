#pragma once
// A gradient that fills its parent: 256 bands between a pure colour and black. The installer's
// main window and status window each hold one with the created values (bdUp, clBlue: blue at the
// top to black at the bottom).

#include <QColor>
#include <QWidget>

enum TDirection { bdUp, bdDown, bdLeft, bdRight, bdHorzIn, bdHorzOut, bdVertIn, bdVertOut };
enum TBackClrs { clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite };

class TBackDrop : public QWidget
{
    Q_OBJECT

public:
    explicit TBackDrop(QWidget* parent = nullptr);

    TDirection Direction() const { return m_direction; }
    void setDirection(TDirection direction);
    TBackClrs Color() const { return m_color; }
    void setColor(TBackClrs color);

    static QColor PureColor(TBackClrs color);
    // Band i (0..255) of 256 over `size` pixels: [first, last) rounded to the nearest pixel, and
    // its colour between `from` (band 0) and `to` (band 255).
    static int BandEdge(int i, int size);
    static QColor BandColor(int i, const QColor& from, const QColor& to);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDirection m_direction = bdUp;
    TBackClrs m_color = clBlue;
};
