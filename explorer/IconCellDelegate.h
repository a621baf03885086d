#pragma once
// Draws the items of the icon and list styles in cells of one fixed size. Giving every item the
// same size lets the view lay out thousands of items without asking each one, and lets a name
// use all of its cell (wrapped onto a second line under a large icon) instead of the size of
// the first item's name.

#include <QStyledItemDelegate>

class IconCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setCellSize(const QSize& size) { m_cellSize = size; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize m_cellSize;
};
