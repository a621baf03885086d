#pragma once
// Draws one line of the folder box: indented 8 pixels per tree level in the opened list (not
// in the edit field), a 16 x 16 icon 4 pixels after the indentation, then the text 2 pixels
// after the icon; grey text when disabled. Lines are as high as the text (at least the icon).

#include <QStyledItemDelegate>

class FolderBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the line of `index` into `rect`; `indent` false draws it as the edit field does.
    static void drawLine(QPainter& painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index, bool indent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
