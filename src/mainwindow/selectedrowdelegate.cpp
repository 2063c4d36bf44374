/*
 * Paints each row with the base style; a selected row is then filled with one solid colour and its
 * display text redrawn on a single line at the cell's top-left corner.
 */
#include "selectedrowdelegate.h"

#include <QPainter>

void SelectedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!(option.state & QStyle::State_Selected)) return;
    // save and restore keep the pen and font set here from carrying over into the next row's
    // painting.
    painter->save();
    painter->fillRect(option.rect, selectedBackground());
    painter->setPen(selectedText());
    painter->setFont(option.font);
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize SelectedRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // Keeps the base width but fixes every row at rowHeight pixels.
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
}
