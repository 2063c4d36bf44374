#pragma once

// Shared by the parts of the search index (registry, builder, runner); not
// for use outside them.

#include "searchindex.h"

#include <QByteArray>
#include <memory>
#include <vector>

struct sqlite3;

namespace searchindexparts {

// The first column of a one-row statement as a number; -1 when there is none.
qint64 number(sqlite3* db, const QString& sql);
// Names as SQLite compares them (ASCII letters folded); NULL names nothing.
bool sameName(const char* a, const char* b);
bool sameName(const QByteArray& a, const char* b);

// The rowids of the positions keep(i) holds for, in slug order.
template <typename Keep>
void collectInSlugOrder(const std::vector<qint64>& rowid, std::vector<qint64>& rows, Keep keep)
{
    for (size_t i = 0; i < rowid.size(); ++i)
        if (keep(i)) rows.push_back(rowid[i]);
}

// The same in another order (positions listed by order): the matches are
// found in one straight pass, then read out in that order.
template <typename Keep>
void collectInOrderOf(const std::vector<qint64>& rowid, const std::vector<uint32_t>& order,
                      std::vector<qint64>& rows, Keep keep)
{
    std::vector<bool> hit(rowid.size());
    for (size_t i = 0; i < rowid.size(); ++i)
        hit[i] = keep(i);
    for (uint32_t i : order)
        if (hit[i]) rows.push_back(rowid[i]);
}

} // namespace searchindexparts

// Reads the entries table once and lays it out in slug order; null when the
// table cannot be answered from memory. With listsLater, the lookup lists are
// left to buildListsLater().
struct SearchIndexBuilder
{
    static std::shared_ptr<SearchIndex> build(sqlite3* db, bool listsLater = false);
};
