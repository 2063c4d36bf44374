#pragma once

// Shared by the parts of the search index (registry, builder, runner); not
// for use outside them.

#include "searchindex.h"

#include <QByteArray>
#include <memory>

struct sqlite3;

namespace searchindexparts {

// The first column of a one-row statement as a number; -1 when there is none.
qint64 number(sqlite3* db, const QString& sql);
// Names as SQLite compares them (ASCII letters folded); NULL names nothing.
bool sameName(const char* a, const char* b);
bool sameName(const QByteArray& a, const char* b);

} // namespace searchindexparts

// Reads the entries table once and lays it out in slug order; null when the
// table cannot be answered from memory.
struct SearchIndexBuilder
{
    static std::shared_ptr<SearchIndex> build(sqlite3* db);
};
