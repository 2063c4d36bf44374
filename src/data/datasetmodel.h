#pragma once

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QPointer>

class Dataset;

// Shows one column of a Dataset as a list and keeps a selection model and the
// Dataset's current row in step, both ways: a click in the view moves the
// Dataset, a move of the Dataset selects the row in the view.
class DatasetColumnModel : public QAbstractListModel
{
    Q_OBJECT
public:
    DatasetColumnModel(Dataset* dataset, const QString& field, QObject* parent = nullptr);

    void setField(const QString& field);
    QString field() const { return column; }
    QItemSelectionModel* selectionModel() { return &selection; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void followDataset();
    void followSelection(const QModelIndex& current);

    QPointer<Dataset> dataset;
    QString column;
    int columnIndex = -1;
    QItemSelectionModel selection;
    bool syncing = false;
};
