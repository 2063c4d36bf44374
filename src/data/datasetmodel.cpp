/*
 * Exposes one named column of a Dataset to Qt views and mirrors the Dataset's current row in the
 * view's selection, and the selection back into the Dataset. The syncing flag stops each side's
 * reaction from echoing back into the other.
 */
#include "datasetmodel.h"

#include "dataset.h"

DatasetColumnModel::DatasetColumnModel(Dataset* dataset, const QString& field, QObject* parent)
    : QAbstractListModel(parent), dataset(dataset), column(field), selection(this)
{
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        // The column index is looked up again on every reset, since a reopened query may have
        // different columns.
        columnIndex = this->dataset->fieldIndex(column);
        endResetModel();
    });
    connect(dataset, &Dataset::dataChanged, this, &DatasetColumnModel::followDataset);
    connect(&selection, &QItemSelectionModel::currentChanged, this,
            &DatasetColumnModel::followSelection);
}

void DatasetColumnModel::setField(const QString& field)
{
    if (field == column) return;
    column = field;
    columnIndex = dataset->fieldIndex(column);
    // Only cell contents change when the field switches, so one dataChanged over all rows is
    // enough, without a reset.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

int DatasetColumnModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !dataset ? 0 : dataset->recordCount();
}

QVariant DatasetColumnModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return dataset->value(index.row(), columnIndex);
}

void DatasetColumnModel::followDataset()
{
    if (syncing) return;
    syncing = true;
    const int row = dataset->currentRow();
    // A closed or empty Dataset (row -1) clears the selection.
    if (row < 0)
        selection.clear();
    else
        selection.setCurrentIndex(index(row), QItemSelectionModel::ClearAndSelect);
    syncing = false;
}

void DatasetColumnModel::followSelection(const QModelIndex& current)
{
    if (syncing || !current.isValid()) return;
    syncing = true;
    dataset->moveTo(current.row());
    syncing = false;
}
