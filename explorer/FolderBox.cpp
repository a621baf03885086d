/*
 * Sets the folder box up to stay cheap with many entries and paints the closed box itself. The
 * style draws only the frame and arrow, and FolderBoxDelegate::drawLine draws the current entry
 * into the edit field.
 */
#include "explorer/FolderBox.h"

#include "explorer/FolderBoxDelegate.h"

#include <QListView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

FolderBox::FolderBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new FolderBoxDelegate(this));
    // Archives can hold thousands of folders: never measure every line.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    setMaxVisibleItems(16);
    if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
}

void FolderBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox frame;
    initStyleOption(&frame);
    // Text and icon are cleared so the style draws no content, leaving the field to drawLine.
    frame.currentText.clear();
    frame.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, frame);

    QStyleOptionViewItem line;
    line.initFrom(this);
    line.rect =
        style()->subControlRect(QStyle::CC_ComboBox, &frame, QStyle::SC_ComboBoxEditField, this);
    // With no selection and a transparent base, the line is drawn over the frame without a fill.
    line.state &= ~QStyle::State_Selected;
    line.font = font();
    line.palette.setBrush(QPalette::Base, Qt::transparent);
    line.palette.setBrush(QPalette::Disabled, QPalette::Base, Qt::transparent);
    const QModelIndex current = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    // No indent: the edit field shows the entry without its tree depth.
    FolderBoxDelegate::drawLine(painter, line, current, false);
}
