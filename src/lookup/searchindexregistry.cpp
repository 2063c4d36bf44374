// The connection registry: one record per connection, dropped when it
// closes, that says whether the entries table can be answered from memory and
// holds the index until the table or the file changes.

#include "searchindexparts.h"
#include "sqlite/statement.h"

#include <future>
#include <sqlite3.h>
#include <unordered_map>

using searchindexparts::number;
using searchindexparts::sameName;

namespace {

// What the index knows about one connection; dropped with the connection.
struct Connection
{
    std::shared_ptr<SearchIndex> index;
    // A build started ahead on its own thread, valid while this record's
    // fields stay current.
    std::future<std::shared_ptr<SearchIndex>> ahead;
    bool checked = false; // the fields below are current
    bool tableUsable = false;
    bool indexDeclined = false;
    bool entriesChanged = false;
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
};

std::unordered_map<sqlite3*, Connection>& connections()
{
    static std::unordered_map<sqlite3*, Connection> map;
    return map;
}

void onUpdate(void* db, int, const char* schema, const char* table, sqlite3_int64)
{
    if (!sameName(schema, "main") || !sameName(table, "verbetes")) return;
    auto it = connections().find(static_cast<sqlite3*>(db));
    if (it != connections().end()) it->second.entriesChanged = true;
}

void forget(void* db)
{
    connections().erase(static_cast<sqlite3*>(db));
}

void noop(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_null(context);
}

// The entries table as the statements see it: main's own table (no temporary
// one hiding it), a rowid table, no declared collations, and no column named
// like the rowid.
bool checkTable(sqlite3* db)
{
    {
        Statement st(db, QStringLiteral("SELECT type, sql FROM main.sqlite_master WHERE name = "
                                        "'verbetes' COLLATE NOCASE"));
        if (!st.isValid() || st.step() != SQLITE_ROW) return false;
        const QByteArray type = st.bytes(0);
        const QString create = st.text(1);
        if (!sameName(type, "table") ||
            create.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive) ||
            create.contains(QLatin1String("WITHOUT"), Qt::CaseInsensitive) ||
            st.step() != SQLITE_DONE)
            return false;
    }
    if (number(db, QStringLiteral("SELECT count(*) FROM temp.sqlite_master WHERE name = "
                                  "'verbetes' COLLATE NOCASE")) != 0)
        return false;
    Statement st(db, QStringLiteral("SELECT name FROM pragma_table_info('verbetes', 'main')"));
    if (!st.isValid()) return false;
    bool ok = true;
    int columns = 0;
    while (ok && st.step() == SQLITE_ROW) {
        const QByteArray name = st.bytes(0);
        ok = !sameName(name, "rowid") && !sameName(name, "oid") && !sameName(name, "_rowid_");
        ++columns;
    }
    return ok && columns > 0;
}

// Brings the connection's record up to date: registered on first sight, and
// everything recomputed after a change to the file or to the entries table.
Connection* refresh(sqlite3* db)
{
    auto& map = connections();
    auto it = map.find(db);
    if (it == map.end()) {
        map.emplace(db, Connection{});
        // The function's destructor runs when the connection really closes,
        // which ends the record with it; on failure it runs at once.
        if (sqlite3_create_function_v2(db, "obravix_lookup_index", 0, SQLITE_UTF8, db, noop,
                                       nullptr, nullptr, forget) != SQLITE_OK)
            return nullptr;
        sqlite3_update_hook(db, onUpdate, db);
        it = map.find(db);
        if (it == map.end()) return nullptr;
    }
    Connection& c = it->second;
    const qint64 data = number(db, QStringLiteral("PRAGMA main.data_version"));
    const qint64 schema = number(db, QStringLiteral("PRAGMA main.schema_version"));
    if (!c.checked || c.entriesChanged || data != c.dataVersion || schema != c.schemaVersion) {
        // A build ahead read the file as it was before; its result is dropped.
        if (c.ahead.valid()) c.ahead.wait();
        c.ahead = {};
        c.index.reset();
        c.indexDeclined = false;
        c.entriesChanged = false;
        c.dataVersion = data;
        c.schemaVersion = schema;
        c.tableUsable = checkTable(db);
        c.checked = true;
    }
    return &c;
}

} // namespace

namespace searchindexparts {

qint64 number(sqlite3* db, const QString& sql)
{
    Statement st(db, sql);
    return st.isValid() && st.step() == SQLITE_ROW ? st.integer(0) : -1;
}

bool sameName(const char* a, const char* b)
{
    return a && sqlite3_stricmp(a, b) == 0;
}

bool sameName(const QByteArray& a, const char* b)
{
    return sameName(a.isNull() ? nullptr : a.constData(), b);
}

} // namespace searchindexparts

namespace {

// The index of a file, read through a connection of its own.
std::shared_ptr<SearchIndex> buildFrom(const QByteArray& file)
{
    sqlite3* own = nullptr;
    std::shared_ptr<SearchIndex> index;
    if (sqlite3_open_v2(file.constData(), &own, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        sqlite3_exec(own, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        index = SearchIndexBuilder::build(own, true, file);
    sqlite3_close_v2(own);
    return index;
}

} // namespace

void SearchIndex::buildAhead(sqlite3* db)
{
    Connection* c = refresh(db);
    if (!c || !c->tableUsable || c->index || c->indexDeclined || c->ahead.valid()) return;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return; // in memory: nothing another connection could open
    // The record's versions were read before the thread opens the file, so a
    // change made by anyone in between shows as a new data version and drops
    // the build; the program's own changes to the entries show through the
    // update hook.
    c->ahead = std::async(std::launch::async, buildFrom, QByteArray(file));
}

void SearchIndex::waitForBuild(sqlite3* db)
{
    auto it = connections().find(db);
    if (it == connections().end() || !it->second.ahead.valid()) return;
    of(db);
}

const SearchIndex* SearchIndex::of(sqlite3* db)
{
    Connection* c = refresh(db);
    if (!c || !c->tableUsable) return nullptr;
    if (!c->index && !c->indexDeclined && c->ahead.valid()) {
        c->index = c->ahead.get();
        // Declined there (or the file could not be read): build here, where
        // the connection's own settings apply.
    }
    if (!c->index && !c->indexDeclined) {
        c->index = SearchIndexBuilder::build(db);
        c->indexDeclined = !c->index;
    }
    return c->index.get();
}

bool SearchIndex::rowidsUsable(sqlite3* db)
{
    const Connection* c = refresh(db);
    return c && c->tableUsable;
}
