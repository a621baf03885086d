#pragma once
// A label for a folder path that shortens the path in the middle ("/home/…/archives") when it
// does not fit; the full path is its tool tip.

#include <QLabel>

class PathLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PathLabel(QWidget* parent = nullptr);

    void setPath(const QString& path);
    const QString& path() const { return m_path; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString m_path;
};
