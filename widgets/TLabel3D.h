#pragma once
// A caption drawn raised: the text once in a light colour up and left, once in a dark colour
// down and right, then in its own colour on top.

#include <QColor>
#include <QLabel>

class TLabel3D : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor FaceColor READ FaceColor WRITE setFaceColor)

public:
    explicit TLabel3D(QWidget* parent = nullptr);

    QColor FaceColor() const { return m_face; }
    void setFaceColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_face = QColor(0, 128, 128); // teal
};
