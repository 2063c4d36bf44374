#pragma once

#include "lookup/lookupsql.h"
#include "lookup/pick.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class Database;
class SearchIndex;
class Statement;

// A named query of the data module: SQL text with bound values, opened into a
// result that a current row walks through. It plays the part of a data-aware
// query and its data source: dataChanged() fires on open (also with no rows)
// and on every move of the current row, never on close.
//
// The result of a lookup statement (set by name with setStatement) or of a
// quiz's pick (setPick) keeps only the rowids of its rows, in order, and reads
// a row when someone asks for one of its fields (a list shows a few rows at a
// time). Mostly it does not even run in SQLite: the search index answers it
// from memory. Other results, and a pick of a term and one column beside it
// that SQLite runs, are read whole at open.
class Dataset : public QObject
{
    Q_OBJECT
public:
    Dataset(Database& db, const QString& name, QObject* parent = nullptr);
    ~Dataset() override;

    // Replaces the SQL text (the query must be closed, as with a real query).
    void setSql(const QString& sql, const QVariantList& values = {});
    // A lookup statement, by name: the search index answers it when it can.
    void setStatement(const lookup::Statement& statement);
    // A random pick of the quiz, as a request: the search index draws it
    // when it can.
    void setPick(const lookup::Pick& pick);
    QString sql() const { return text; }
    // The lookup statement set by setStatement, if that set the SQL text.
    std::optional<lookup::Query> query() const { return named; }
    // The pick set by setPick, if that set the SQL text.
    std::optional<lookup::Pick> pick() const { return picked; }
    // True when the open result came from the search index, not from SQLite.
    bool answeredByIndex() const { return index != nullptr; }
    QVariantList values() const { return bound; }

    // Opening an open dataset does nothing. A failing statement is reported
    // through the platform's error box and leaves the dataset closed.
    bool open();
    void close();
    bool isOpen() const { return opened; }
    // Runs the SQL text as a changing statement (no result).
    bool exec();
    QString error() const { return lastError; }

    int recordCount() const { return rowCount; }
    bool isEmpty() const { return rowCount == 0; }
    int currentRow() const { return current; } // -1 when closed or empty
    bool bof() const { return current <= 0; }
    bool eof() const { return current < 0 || current >= rowCount - 1; }

    void first();
    void next();  // stays on the last row
    void prior(); // stays on the first row
    // Moves to row; false when out of range.
    bool moveTo(int row);
    // Moves to the first row whose field equals value exactly; false and no move otherwise.
    bool locate(const QString& field, const QString& value);

    QStringList fieldNames() const { return columns; }
    int fieldIndex(const QString& field) const;
    // The current row's field as text; empty when there is no row or no such field.
    QString fieldByName(const QString& field) const;
    QString value(int row, int column) const;

Q_SIGNALS:
    void dataChanged();
    // The rows were replaced (opened) or dropped (closed); views reset.
    void rowsReset();

private:
    void setCurrent(int row);
    bool readAll();
    bool readRowids();
    bool useRowids(std::shared_ptr<const std::vector<qint64>> rows);
    bool openFromIndex();
    const std::vector<QString>& rowAt(int row) const;
    bool locateByRowid(int column, const QString& value);
    bool moveToFirstOf(const std::unordered_set<qint64>& rowids);

    Database& db;
    QString text;
    std::optional<lookup::Query> named;
    std::optional<lookup::Pick> picked;
    QVariantList bound;
    QString lastError;
    bool opened = false;
    QStringList columns;
    std::vector<QString> cells; // row-major, when the result was read whole
    int rowCount = 0;
    int current = -1;

    // Results kept as rowids of the entries table.
    bool byRowid = false;
    std::shared_ptr<const std::vector<qint64>> rowids;
    // The index that answered, kept with the result (it may be rebuilt).
    std::shared_ptr<const SearchIndex> index;
    std::unique_ptr<Statement> fetch; // reads one row by its rowid
    struct CachedRow
    {
        int row = -1;
        std::vector<QString> cells;
    };
    // Direct-mapped by row: the rows a list shows at once never collide.
    mutable std::array<CachedRow, 64> cache;
};
