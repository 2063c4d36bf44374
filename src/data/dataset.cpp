#include "dataset.h"

#include "database.h"
#include "platform/platform.h"

#include <sqlite3.h>

Dataset::Dataset(Database& db, const QString& name, QObject* parent) : QObject(parent), db(db)
{
    setObjectName(name);
}

void Dataset::setSql(const QString& sql, const QVariantList& values)
{
    text = sql;
    bound = values;
}

bool Dataset::open()
{
    if (opened)
        return true;
    lastError.clear();
    Statement st(db.handle(), text);
    if (!st.isValid() || !st.bind(bound)) {
        lastError = st.error();
    } else {
        columns.clear();
        cells.clear();
        const int n = st.columnCount();
        for (int c = 0; c < n; ++c)
            columns.append(st.columnName(c));
        int rc;
        int rows = 0;
        while ((rc = st.step()) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c)
                cells.push_back(st.text(c));
            ++rows;
        }
        if (rc != SQLITE_DONE) {
            lastError = st.error();
            cells.clear();
        } else {
            rowCount = rows;
        }
    }
    if (!lastError.isEmpty()) {
        platform::current().message(QStringLiteral("Erro"),
                                    QStringLiteral("Erro no banco de dados: ") + lastError,
                                    platform::Icon::Error);
        return false;
    }
    opened = true;
    current = rowCount > 0 ? 0 : -1;
    Q_EMIT rowsReset();
    Q_EMIT dataChanged();
    return true;
}

void Dataset::close()
{
    if (!opened)
        return;
    opened = false;
    columns.clear();
    cells.clear();
    cells.shrink_to_fit();
    rowCount = 0;
    current = -1;
    Q_EMIT rowsReset();
}

bool Dataset::exec()
{
    if (db.exec(text, bound))
        return true;
    lastError = db.error();
    platform::current().message(QStringLiteral("Erro"),
                                QStringLiteral("Erro no banco de dados: ") + lastError,
                                platform::Icon::Error);
    return false;
}

void Dataset::setCurrent(int row)
{
    current = row;
    Q_EMIT dataChanged();
}

void Dataset::first()
{
    if (rowCount > 0)
        setCurrent(0);
}

void Dataset::next()
{
    if (current >= 0 && current < rowCount - 1)
        setCurrent(current + 1);
}

void Dataset::prior()
{
    if (current > 0)
        setCurrent(current - 1);
}

bool Dataset::moveTo(int row)
{
    if (row < 0 || row >= rowCount)
        return false;
    if (row != current)
        setCurrent(row);
    return true;
}

bool Dataset::locate(const QString& field, const QString& value)
{
    const int c = fieldIndex(field);
    if (c < 0)
        return false;
    for (int r = 0; r < rowCount; ++r) {
        if (cells[size_t(r) * size_t(columns.size()) + size_t(c)] == value) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

int Dataset::fieldIndex(const QString& field) const
{
    return int(columns.indexOf(field, 0));
}

QString Dataset::fieldByName(const QString& field) const
{
    const int c = fieldIndex(field);
    return current < 0 ? QString() : value(current, c);
}

QString Dataset::value(int row, int column) const
{
    if (row < 0 || row >= rowCount || column < 0 || column >= columns.size())
        return {};
    return cells[size_t(row) * size_t(columns.size()) + size_t(column)];
}
