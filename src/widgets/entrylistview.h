#pragma once

#include <QListView>
#include <utility>

// A one-column list whose rows all have one height. Where a row is, and which
// row lies under a point, follow from its number, so showing a list of a
// million rows costs what is on screen: QListView instead lays out every row
// of the model at each reset (and asks the model for each one). Rows span the
// list's width; the list scrolls by whole rows unless the scroll mode says
// pixels.
class EntryListView : public QListView
{
    Q_OBJECT
public:
    explicit EntryListView(QWidget* parent = nullptr);

    void setRowHeight(int height);
    int rowHeight() const { return height; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    QSize viewportSizeHint() const override;

private:
    int rows() const;
    // The first and last rows a viewport rectangle touches (last < first when
    // none).
    std::pair<int, int> rowsCovering(const QRect& area) const;
    // Rows wholly inside the viewport (at least one).
    int wholeRowsShown() const;
    bool perItem() const { return verticalScrollMode() == ScrollPerItem; }
    // Scrolls so that the row's top is at this content position.
    void setTop(int row, int pixels);

    int height = 22;
};
