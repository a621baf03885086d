#pragma once
// Draws the cells of the details view as the style does, and shows a cell's whole text as its
// tool tip when the column is too narrow for it (the cell then shows it cut, ending in "...").

#include <QStyledItemDelegate>

class DetailCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether the cell's text does not fit its rectangle in `view`.
    static bool isCut(const QAbstractItemView* view, const QModelIndex& index);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
