#pragma once
// A progress gauge of separate boxes on black: Progress (0..100) lights that share of the boxes,
// rounded down, in the box colour.

#include <QColor>
#include <QWidget>

class TBoxGauge : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Progress READ Progress WRITE setProgress)
    Q_PROPERTY(int BoxCount READ BoxCount WRITE setBoxCount)
    Q_PROPERTY(QColor BoxColor READ BoxColor WRITE setBoxColor)

public:
    explicit TBoxGauge(QWidget* parent = nullptr);

    int Progress() const { return m_progress; }
    void setProgress(int percent); // clamped to 0..100
    int BoxCount() const { return m_boxCount; }
    void setBoxCount(int count);
    QColor BoxColor() const { return m_boxColor; }
    void setBoxColor(const QColor& color);
    // Boxes lit at the current progress.
    int LitBoxes() const { return m_progress * m_boxCount / 100; }

    QSize sizeHint() const override { return {m_boxCount * 10 + 4, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_progress = 0;
    int m_boxCount = 17;
    QColor m_boxColor = Qt::green;
};
