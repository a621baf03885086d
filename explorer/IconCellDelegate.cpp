/*
 * Uses the fixed cell size once one is set; until then, each item gets its usual size.
 */
#include "explorer/IconCellDelegate.h"

QSize IconCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return m_cellSize.isValid() ? m_cellSize : QStyledItemDelegate::sizeHint(option, index);
}
