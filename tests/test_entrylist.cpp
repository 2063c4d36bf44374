// The entry list places its rows by number: showing a list costs what is on
// screen, whatever the number of rows, and it still moves, scrolls and
// selects as a list does.

#include "widgets/entrylistview.h"

#include <QAbstractListModel>
#include <QScrollBar>
#include <QTest>

namespace {

// A list of any length whose rows are made up on demand; it counts how often
// a view asks for a row.
class CountingModel final : public QAbstractListModel
{
public:
    explicit CountingModel(int rows) : n(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : n; }
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        ++asked;
        return QAbstractListModel::index(row, column, parent);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        ++asked;
        return QStringLiteral("row %1").arg(index.row());
    }
    void resetTo(int rows)
    {
        beginResetModel();
        n = rows;
        endResetModel();
    }

    mutable qint64 asked = 0;

private:
    int n;
};

constexpr int rowHeight = 22;
constexpr int millionRows = 1'000'000;

// Until the delayed layout and the paints are done.
void settle(QAbstractItemView* view)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    view->viewport()->repaint();
}

} // namespace

class TestEntryList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A million rows listed again: the list asks for a screenful of rows, not
    // for each one. The stock list shows what this guards against.
    void resetAsksForWhatIsShown_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<bool>("bounded");
        QTest::newRow("entry list") << false << true;
        QTest::newRow("stock list, for comparison") << true << false;
    }

    void resetAsksForWhatIsShown()
    {
        QFETCH(bool, stock);
        QFETCH(bool, bounded);
        CountingModel model(10);
        std::unique_ptr<QListView> view;
        if (stock) {
            view = std::make_unique<QListView>();
            view->setUniformItemSizes(true);
        } else {
            auto* list = new EntryListView;
            list->setRowHeight(rowHeight);
            view.reset(list);
        }
        view->resize(272, 386);
        view->setModel(&model);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        settle(view.get());

        model.asked = 0;
        model.resetTo(millionRows);
        view->setCurrentIndex(model.index(0));
        settle(view.get());
        QCOMPARE(model.asked < 1000, bounded);
        QVERIFY(view->indexAt(QPoint(5, 5)).isValid());
    }

    // Keys move the current row and keep it on screen; a click picks the row
    // under the pointer.
    void movesAndScrollsLikeAList_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");
        using K = QList<int>;
        QTest::newRow("down") << K{Qt::Key_Down} << 1;
        QTest::newRow("page down") << K{Qt::Key_PageDown} << 17;
        QTest::newRow("page down twice") << K{Qt::Key_PageDown, Qt::Key_PageDown} << 34;
        QTest::newRow("end") << K{Qt::Key_End} << millionRows - 1;
        QTest::newRow("end, up") << K{Qt::Key_End, Qt::Key_Up} << millionRows - 2;
        QTest::newRow("end, page up") << K{Qt::Key_End, Qt::Key_PageUp} << millionRows - 18;
        QTest::newRow("end, home") << K{Qt::Key_End, Qt::Key_Home} << 0;
        QTest::newRow("up at the top") << K{Qt::Key_Up} << 0;
    }

    void movesAndScrollsLikeAList()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        CountingModel model(millionRows);
        EntryListView view;
        view.setRowHeight(rowHeight);
        view.resize(272, 17 * rowHeight + 10); // 17 whole rows and a part
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(0));
        settle(&view);
        for (int key : keys)
            QTest::keyClick(&view, Qt::Key(key));
        settle(&view);
        QCOMPARE(view.currentIndex().row(), row);
        const QRect shown = view.visualRect(view.currentIndex());
        QVERIFY(view.viewport()->rect().contains(shown));
        QCOMPARE(view.indexAt(shown.center()).row(), row);
        QCOMPARE(view.verticalScrollBar()->maximum(), millionRows - 17);

        // The row below the current one, clicked.
        const int below = row + 1 < millionRows ? row + 1 : row - 1;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(model.index(below)).center());
        QCOMPARE(view.currentIndex().row(), below);
        QVERIFY(view.selectionModel()->isSelected(model.index(below)));
        QVERIFY(!view.selectionModel()->isSelected(model.index(row)));
    }
};

QTEST_MAIN(TestEntryList)
#include "test_entrylist.moc"
