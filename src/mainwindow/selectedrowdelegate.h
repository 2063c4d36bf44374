#pragma once

#include <QStyledItemDelegate>

// Draws a list row the usual way, then paints the selected row dark with
// light-blue text at its top-left corner; rows are 22 pixels high. Shared by
// the entry list and the favourites list.
class SelectedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 22;
    static QColor selectedBackground() { return {45, 46, 48}; }
    static QColor selectedText() { return {81, 191, 255}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
