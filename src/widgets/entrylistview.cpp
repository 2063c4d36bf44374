/*
 * Answers every geometric question of the list from one fixed row height. A row's rectangle is its
 * number times the height minus the scroll offset, and the row under a point is the reverse of
 * that. verticalOffset turns the scroll bar's value into pixels in both scroll modes, so
 * visualRect, indexAt, rowsCovering, scrollTo and visualRegionForSelection all read the offset the
 * same way. A height change or a change in the row count schedules a layout, which runs through
 * doItemsLayout into updateGeometries to size the scroll bar. Painting asks the delegate only for
 * the rows that the dirty rectangle touches.
 */
#include "entrylistview.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

// QListView's own layout is never run here: every function of it that reads
// that layout is answered below from the row height, and the others go
// straight to QAbstractItemView.

EntryListView::EntryListView(QWidget* parent) : QListView(parent)
{
    setUniformItemSizes(true);
}

void EntryListView::setRowHeight(int rowHeight)
{
    // The floor of 1 keeps every division by the height defined.
    height = std::max(1, rowHeight);
    // The scroll bar's range depends on the height, so the delayed layout recomputes it.
    scheduleDelayedItemsLayout();
}

int EntryListView::rows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

std::pair<int, int> EntryListView::rowsCovering(const QRect& area) const
{
    // Example: height 22, offset 440, area from 0 to 99 gives rows 20 to min(n-1, 539/22 = 24).
    // With no rows the last is -1, below the first.
    const qint64 offset = verticalOffset();
    return {int(std::max<qint64>(0, (area.top() + offset) / height)),
            int(std::min<qint64>(rows() - 1, (area.bottom() + offset) / height))};
}

int EntryListView::wholeRowsShown() const
{
    // Example: a 100-pixel viewport with 22-pixel rows gives 4. A viewport shorter than one row
    // still counts 1, so page steps move.
    return std::max(1, viewport()->height() / height);
}

QRect EntryListView::visualRect(const QModelIndex& index) const
{
    // Indexes of another parent or column, or beyond the model, are not shown here and get an
    // empty rectangle.
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn() ||
        index.row() >= rows())
        return {};
    // Example: row 5, height 22, offset 44 gives a top of 66.
    return {-horizontalOffset(), index.row() * height - verticalOffset(), viewport()->width(),
            height};
}

QModelIndex EntryListView::indexAt(const QPoint& point) const
{
    if (!model() || point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0) return {};
    // The sum is taken in 64 bits so that adding the offset cannot wrap near int's limit.
    const qint64 row = (qint64(point.y()) + verticalOffset()) / height;
    if (row >= rows()) return {};
    return model()->index(int(row), modelColumn(), rootIndex());
}

void EntryListView::setTop(int row, int pixels)
{
    QScrollBar* bar = verticalScrollBar();
    // In per-item mode the bar counts rows, otherwise pixels. Callers pass both and the mode picks
    // one, and the slider clamps values outside its range.
    bar->setValue(perItem() ? row : pixels);
}

void EntryListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.row() >= rows()) return;
    const int row = index.row();
    const int view = viewport()->height();
    const int rowTop = row * height;
    const int shownTop = verticalOffset();
    const int whole = wholeRowsShown();
    switch (hint) {
    case EnsureVisible:
        // A row above the view goes to the top; a row below is brought up until its bottom meets
        // the viewport's bottom.
        if (rowTop < shownTop)
            setTop(row, rowTop);
        else if (rowTop + height > shownTop + view)
            setTop(row - whole + 1, rowTop + height - view);
        break;
    case PositionAtTop:
        setTop(row, rowTop);
        break;
    case PositionAtBottom:
        // Example: row 30 with 4 whole rows shown puts row 27 on top, so 27 to 30 are visible. In
        // pixels this is 660 + 22 - 100 = 582.
        setTop(row - whole + 1, rowTop + height - view);
        break;
    case PositionAtCenter:
        // Example: row 30 with 4 whole rows shown puts row 28 on top.
        setTop(row - whole / 2, rowTop - (view - height) / 2);
        break;
    }
}

void EntryListView::doItemsLayout()
{
    // Skips QListView's layout, which would visit every row.
    QAbstractItemView::doItemsLayout();
}

void EntryListView::scrollContentsBy(int, int)
{
    // A screenful of rows is quick to paint again; no layout to move.
    viewport()->update();
}

void EntryListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void EntryListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // The row count changed, so the scroll range must be recomputed.
    scheduleDelayedItemsLayout();
}

void EntryListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // Scheduled only; the layout runs later, after the model reports the smaller count.
    scheduleDelayedItemsLayout();
}

void EntryListView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
}

void EntryListView::paintEvent(QPaintEvent* event)
{
    const int n = rows();
    if (n == 0) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    // Hover is found once from the cursor rather than tested for each row.
    const QModelIndex hover = viewport()->underMouse()
                                  ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                  : QModelIndex();
    const auto [first, last] = rowsCovering(event->rect());

    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        option.rect = visualRect(index);
        // Reset for each row so that the Selected, HasFocus and MouseOver bits of one row do not
        // carry into the next.
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        // A disabled row is painted in the Disabled group without State_Enabled, and an inactive
        // window in the Inactive group. When the whole view is disabled, the group that
        // initViewItemOption chose stays.
        if (enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            } else if (!isActiveWindow()) {
                group = QPalette::Inactive;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && index == current) option.state |= QStyle::State_HasFocus;
        if (index == hover) option.state |= QStyle::State_MouseOver;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

int EntryListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int EntryListView::verticalOffset() const
{
    const int value = verticalScrollBar()->value();
    // Example: a value of 20 in per-item mode is 20 × 22 = 440 pixels.
    return perItem() ? value * height : value;
}

QModelIndex EntryListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int n = rows();
    if (n == 0) return {};
    const QModelIndex current = currentIndex();
    // With no current row, every action lands on the first row.
    if (!current.isValid()) return model()->index(0, modelColumn(), rootIndex());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= wholeRowsShown();
        break;
    case MovePageDown:
        row += wholeRowsShown();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = n - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Example: Page Down from row 98 of 100 with 4 rows shown gives 102, clamped to 99. Left and
    // Right keep the row.
    return model()->index(std::clamp(row, 0, n - 1), modelColumn(), rootIndex());
}

void EntryListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel()) return;
    const int n = rows();
    const QRect r = rect.normalized();
    const auto [first, last] = rowsCovering(r);
    QItemSelection selection;
    // A rectangle over no rows, or wholly beside the viewport, gives an empty selection. It is
    // still passed on, so a Clear in the command still takes effect.
    if (n > 0 && first <= last && r.right() >= 0 && r.left() < viewport()->width())
        selection.select(model()->index(first, modelColumn(), rootIndex()),
                         model()->index(last, modelColumn(), rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion EntryListView::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only the rows on screen: a selection may span the whole list.
    const qint64 offset = verticalOffset();
    const int shownFirst = int(offset / height);
    // May name a row one past the last on screen; that only widens the region by a partly hidden
    // row.
    const int shownLast = int((offset + viewport()->height()) / height);
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.left() > modelColumn() ||
            range.right() < modelColumn())
            continue;
        const int first = std::max(range.top(), shownFirst);
        const int last = std::min(range.bottom(), shownLast);
        if (first > last) continue;
        // Example: offset 440, viewport 100 and a range of 0 to 1000 give rows 20 to 24, one band
        // at y 0 that is 110 pixels high.
        region += QRect(-horizontalOffset(), int(qint64(first) * height - offset),
                        viewport()->width(), (last - first + 1) * height);
    }
    return region;
}

void EntryListView::updateGeometries()
{
    const int n = rows();
    QScrollBar* bar = verticalScrollBar();
    if (perItem()) {
        const int whole = wholeRowsShown();
        bar->setSingleStep(1);
        bar->setPageStep(whole);
        // Example: 100 rows with 4 shown gives a range of 0 to 96, so the last page shows rows 96
        // to 99.
        bar->setRange(0, std::max(0, n - whole));
    } else {
        const qint64 content = qint64(n) * height;
        bar->setSingleStep(height);
        bar->setPageStep(viewport()->height());
        // Example: 100 rows of 22 in a 100-pixel viewport give a range of 0 to 2100. The 64-bit
        // total is clamped to fit the slider's int.
        bar->setRange(0, int(std::clamp<qint64>(content - viewport()->height(), 0, INT_MAX)));
    }
    // Rows always span the viewport's width, so there is nothing to scroll sideways.
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

QSize EntryListView::viewportSizeHint() const
{
    return QAbstractItemView::viewportSizeHint();
}
