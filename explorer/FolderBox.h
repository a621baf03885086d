#pragma once
// The folder box (ComboBox1): the tree's nodes as one drop-down list, drawn by
// FolderBoxDelegate, with the chosen line drawn the same way (without indentation) in the
// edit field.

#include <QComboBox>

class FolderBox : public QComboBox
{
    Q_OBJECT

public:
    explicit FolderBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
