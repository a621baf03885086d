/*
 * Decides whether a cell's display text overflows the space the style gives it, and answers
 * tool-tip requests on that basis. isCut rebuilds the style option a view would pass, so it can be
 * called without a paint.
 */
#include "explorer/DetailCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

bool DetailCellDelegate::isCut(const QAbstractItemView* view, const QModelIndex& index)
{
    if (view == nullptr || !index.isValid()) return false;
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    option.font = view->font();
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = index.data(Qt::DisplayRole).toString();
    option.icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!option.icon.isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    }
    QStyle* style = view->style();
    // The style decides the text area, so the icon and padding are already taken off the cell's
    // width.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, view) + 1;
    // For example, a 100-pixel text area with a margin of 3 counts text wider than 94 pixels as
    // cut.
    return QFontMetrics(option.font).horizontalAdvance(option.text) > textRect.width() - 2 * margin;
}

bool DetailCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        if (isCut(view, index)) {
            QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
        } else {
            QToolTip::hideText();
        }
        // The event is consumed either way, so the base class never shows its own tip for a valid
        // cell.
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
