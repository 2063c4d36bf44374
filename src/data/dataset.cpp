/*
 * Dataset holds one query's text and bound values, along with the lookup Query or Pick they came
 * from, if any. open() tries three sources in turn: the in-memory search index, then SQLite
 * returning only rowids, then reading every cell. The first two keep the result as a shared rowid
 * list plus a one-row statement (fetch), which rowAt() runs on demand through a 64-slot cache. The
 * third keeps the cells row-major. The byRowid flag tells value() and locate() which form is live,
 * and close() frees both forms and emits rowsReset.
 */
#include "dataset.h"

#include "database.h"
#include "lookup/searchindex.h"
#include "platform/platform.h"
#include "schema/schema.h"

#include <sqlite3.h>
#include <unordered_set>

Dataset::Dataset(Database& db, const QString& name, QObject* parent) : QObject(parent), db(db)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setSql(const QString& sql, const QVariantList& values)
{
    text = sql;
    // Each setter clears the other two sources, so at most one of named and picked is set, and the
    // index and rowid paths see only the latest request.
    named.reset();
    picked.reset();
    bound = values;
}

void Dataset::setStatement(const lookup::Statement& statement)
{
    text = statement.sql();
    named = statement.query;
    picked.reset();
    bound = statement.values;
}

void Dataset::setPick(const lookup::Pick& pick)
{
    text = lookup::pickSql(pick);
    named.reset();
    picked = pick;
    bound = lookup::pickValues(pick);
}

bool Dataset::open()
{
    if (opened) return true;
    lastError.clear();
    bool done = false;
    // Without a connection handle, the index and rowid paths are skipped.
    if (db.handle()) {
        done = openFromIndex();
        if (!done) done = readRowids();
    }
    if (!done && !readAll()) {
        platform::current().message(QStringLiteral("Erro"),
                                    QStringLiteral("Erro no banco de dados: ") + lastError,
                                    platform::Icon::Error);
        return false;
    }
    opened = true;
    // rowsReset is emitted before dataChanged, so a list model has rebuilt its rows before it
    // follows the current row.
    current = rowCount > 0 ? 0 : -1;
    Q_EMIT rowsReset();
    Q_EMIT dataChanged();
    return true;
}

bool Dataset::openFromIndex()
{
    sqlite3* h = db.handle();
    // The static answers() checks decide from the request alone whether the index can serve it;
    // only then is this connection's index looked up.
    if (named ? !SearchIndex::answers(*named, bound) : !(picked && SearchIndex::answers(*picked)))
        return false;
    const SearchIndex* answering = SearchIndex::of(h);
    if (!answering) return false;
    SearchIndex::Rows rows;
    if (named) {
        if (!answering->run(h, *named, bound, &rows)) return false;
    } else {
        std::vector<qint64> drawn;
        if (!answering->run(h, *picked, &drawn)) return false;
        // The drawn pick is wrapped in a shared list, so it is held the same way as a query's
        // rows.
        rows = std::make_shared<const std::vector<qint64>>(std::move(drawn));
    }
    if (!useRowids(std::move(rows))) return false;
    // This is set after useRowids, which resets index. Holding a shared reference keeps this index
    // alive with the result even when a new index replaces it.
    index = answering->shared_from_this();
    return true;
}

bool Dataset::readAll()
{
    Statement st(db.handle(), text);
    if (!st.isValid() || !st.bind(bound)) {
        lastError = st.error();
        return false;
    }
    columns.clear();
    cells.clear();
    // Column names come from the statement, so they are known even when no row is returned.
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
        return false;
    }
    // Clearing byRowid and dropping the index makes value() and locate() read from cells.
    byRowid = false;
    index.reset();
    rowCount = rows;
    return true;
}

// A lookup query or a pick of whole entries that SQLite runs reads its rowids
// first, each row when it is asked for. Any failure here leaves the statement
// to readAll(), which says what went wrong.
bool Dataset::readRowids()
{
    QString sql;
    if (named)
        sql = lookup::rowidSqlOf(*named);
    else if (picked && !picked->beside)
        sql = lookup::pickRowidSql(*picked);
    // Empty SQL means this request has no rowid form, and rowidsUsable decides for the connection.
    // Returning false sends open() on to readAll.
    if (sql.isEmpty() || !SearchIndex::rowidsUsable(db.handle())) return false;
    Statement st(db.handle(), sql);
    // The rowid query must yield exactly one column, which is read as integers.
    if (!st.isValid() || !st.bind(bound) || st.columnCount() != 1) return false;
    std::vector<qint64> rows;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        rows.push_back(st.integer(0));
    return rc == SQLITE_DONE &&
           useRowids(std::make_shared<const std::vector<qint64>>(std::move(rows)));
}

bool Dataset::useRowids(std::shared_ptr<const std::vector<qint64>> rows)
{
    // Each row read with the statement's own columns.
    const QString& rowSql = picked ? lookup::pickRowSql(*picked) : lookup::entryByRowidSql();
    auto st = std::make_unique<Statement>(db.handle(), rowSql);
    if (!st->isValid()) return false;
    columns.clear();
    for (int c = 0; c < st->columnCount(); ++c)
        columns.append(st->columnName(c));
    fetch = std::move(st);
    rowids = std::move(rows);
    rowCount = int(rowids->size());
    byRowid = true;
    index.reset();
    // Slots still hold rows of the previous result under the same row numbers, so every slot is
    // invalidated.
    for (CachedRow& r : cache)
        r.row = -1;
    return true;
}

const std::vector<QString>& Dataset::rowAt(int row) const
{
    // Row r uses slot r mod 64: rows 3 and 67 share a slot and evict each other, while rows 0 to
    // 63 never collide.
    CachedRow& slot = cache[size_t(row) % cache.size()];
    if (slot.row == row) return slot.cells;
    slot.row = row;
    // The slot is filled with empty strings first, so a rowid that no longer finds a row, or a
    // failed bind or step, reads as empty fields.
    slot.cells.assign(size_t(columns.size()), QString());
    // The statement is reset before binding, because SQLite refuses to bind a statement left in
    // the middle of a step.
    fetch->reset();
    if (fetch->bind({QVariant::fromValue<qlonglong>((*rowids)[size_t(row)])}) &&
        fetch->step() == SQLITE_ROW) {
        for (int c = 0; c < columns.size(); ++c)
            slot.cells[size_t(c)] = fetch->text(c);
    }
    // A finished statement holds no read lock on the file.
    fetch->reset();
    return slot.cells;
}

void Dataset::close()
{
    if (!opened) return;
    opened = false;
    columns.clear();
    cells.clear();
    // shrink_to_fit gives back the memory of a large whole-read result instead of only emptying
    // it.
    cells.shrink_to_fit();
    rowids.reset();
    index.reset();
    fetch.reset();
    for (CachedRow& r : cache) {
        r.row = -1;
        r.cells.clear();
    }
    byRowid = false;
    rowCount = 0;
    // close() emits rowsReset only, never dataChanged.
    current = -1;
    Q_EMIT rowsReset();
}

bool Dataset::exec()
{
    // exec() leaves any opened result untouched.
    if (db.exec(text, bound)) return true;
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
    if (rowCount > 0) setCurrent(0);
}

void Dataset::next()
{
    // At -1 (closed or empty) and on the last row, next() does nothing.
    if (current >= 0 && current < rowCount - 1) setCurrent(current + 1);
}

void Dataset::prior()
{
    if (current > 0) setCurrent(current - 1);
}

bool Dataset::moveTo(int row)
{
    if (row < 0 || row >= rowCount) return false;
    // Moving to the row that is already current emits nothing.
    if (row != current) setCurrent(row);
    return true;
}

bool Dataset::locate(const QString& field, const QString& value)
{
    const int c = fieldIndex(field);
    if (c < 0) return false;
    if (byRowid) return locateByRowid(c, value);
    for (int r = 0; r < rowCount; ++r) {
        // In the whole-read form, column c is scanned in row order and the first exact match wins.
        if (cells[size_t(r) * size_t(columns.size()) + size_t(c)] == value) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

// Asks which entries hold the value (compared as the text a row reads as,
// NULL reading as empty) instead of reading every row of the result: the
// index for a slug, SQLite otherwise.
bool Dataset::locateByRowid(int column, const QString& value)
{
    int first = 0, last = 0;
    // The index answers a slug as a range [first, last) in its own slug order; an empty range
    // means no entry has that slug.
    if (index && columns.at(column) == QLatin1String("slug") &&
        index->slugPositions(value, &first, &last)) {
        if (first == last) return false;
        // The whole list is the index's own order: the position is the row.
        if (index->isWholeList(rowids)) return moveTo(first);
        std::unordered_set<qint64> holding;
        // Otherwise the rowids in that range are collected, and the result is scanned for the
        // first row that holds one of them.
        for (int p = first; p < last; ++p)
            holding.insert(index->rowidAt(p));
        return moveToFirstOf(holding);
    }
    // A column of the entries table is compared in SQLite; any other column
    // a file may have is read row by row.
    const std::optional<schema::EntryColumn> known = schema::entryColumn(columns.at(column));
    if (!known) {
        // Each row read here costs a query unless the row is already cached.
        for (int r = 0; r < rowCount; ++r)
            if (rowAt(r)[size_t(column)] == value) return moveTo(r);
        return false;
    }
    // The query covers the whole entries table; moveToFirstOf keeps only rowids present in this
    // result. COLLATE BINARY keeps the match exact, case included.
    Statement st(db.handle(), QStringLiteral("SELECT rowid FROM verbetes WHERE coalesce(CAST(\"") +
                                  schema::nameOf(*known) +
                                  QStringLiteral("\" AS TEXT), '') = ? COLLATE BINARY"));
    if (!st.isValid() || !st.bind({value})) return false;
    std::unordered_set<qint64> holding;
    while (st.step() == SQLITE_ROW)
        holding.insert(st.integer(0));
    return moveToFirstOf(holding);
}

bool Dataset::moveToFirstOf(const std::unordered_set<qint64>& holding)
{
    if (holding.empty()) return false;
    for (int r = 0; r < rowCount; ++r) {
        if (holding.count((*rowids)[size_t(r)])) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

int Dataset::fieldIndex(const QString& field) const
{
    // Returns -1 when the field is not a column.
    return int(columns.indexOf(field, 0));
}

QString Dataset::fieldByName(const QString& field) const
{
    const int c = fieldIndex(field);
    // An unknown field gives empty text, because column -1 fails value()'s range check.
    return current < 0 ? QString() : value(current, c);
}

QString Dataset::value(int row, int column) const
{
    // An out-of-range row or column gives empty text in either form.
    if (row < 0 || row >= rowCount || column < 0 || column >= columns.size()) return {};
    if (byRowid) return rowAt(row)[size_t(column)];
    return cells[size_t(row) * size_t(columns.size()) + size_t(column)];
}
