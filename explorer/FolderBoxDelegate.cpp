/*
 * Draws one line of the folder list, for both the open drop-down and the closed box. Each line is
 * a background, an icon indented by tree level, then the caption elided to fit. paint indents by
 * the model's LevelRole, and sizeHint gives every line the same size from font metrics alone.
 */
#include "explorer/FolderBoxDelegate.h"

#include "explorer/FolderBoxModel.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int IndentPerLevel = 8;
constexpr int IconGap = 4;
constexpr int IconSize = 16;
constexpr int TextGap = 2;

} // namespace

void FolderBoxDelegate::drawLine(QPainter& painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index, bool indent)
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    // The pen and font are changed below, so the painter's state is saved and restored around the
    // drawing.
    painter.save();
    painter.fillRect(option.rect,
                     option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
    // An invalid index, as in an empty box, gets only the background.
    if (index.isValid()) {
        const int level = indent ? index.data(FolderBoxModel::LevelRole).toInt() : 0;
        // Example: level 2 puts the icon at left + 16 + 4 = 20, and the text then starts at 20 +
        // 16 + 2 = 38.
        const int iconLeft = option.rect.left() + level * IndentPerLevel + IconGap;
        const QRect iconRect(iconLeft, option.rect.top() + (option.rect.height() - IconSize) / 2,
                             IconSize, IconSize);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        icon.paint(&painter, iconRect, Qt::AlignCenter,
                   !enabled ? QIcon::Disabled : (selected ? QIcon::Selected : QIcon::Normal));
        QRect textRect = option.rect;
        textRect.setLeft(iconRect.right() + 1 + TextGap);
        const QColor text = !enabled
                                ? option.palette.color(QPalette::Disabled, QPalette::Text)
                                : option.palette.color(group, selected ? QPalette::HighlightedText
                                                                       : QPalette::Text);
        painter.setPen(text);
        painter.setFont(option.font);
        // A leading space adds a little room between the icon and the caption on top of the gap.
        const QString caption = u' ' + index.data(Qt::DisplayRole).toString();
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         option.fontMetrics.elidedText(caption, Qt::ElideRight, textRect.width()));
    }
    painter.restore();
}

void FolderBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    drawLine(*painter, option, index, true);
}

QSize FolderBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the larger of a text line and the icon, so a small font never clips the icon.
    const int height = std::max(option.fontMetrics.height(), IconSize);
    // The width allows about twenty average characters rather than measuring the caption, so no
    // text is measured.
    return QSize(IconGap + IconSize + TextGap + option.fontMetrics.averageCharWidth() * 20, height);
}
