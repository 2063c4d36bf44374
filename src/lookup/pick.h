#pragma once

#include "schema/schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace lookup {

// One of the quiz's random picks, as a request rather than a text: entries
// whose needed columns are not empty (neither NULL nor ""), whose excluded
// column differs from every excluded value (an entry with NULL there never
// does), in a random order, at most count of them. Each row reads every
// column, or the term (nome) and one column beside it.
//
// The search index draws it from memory (SearchIndex::run); where it cannot
// promise SQLite's answer, SQLite runs pickSql().
struct Pick
{
    std::optional<schema::EntryColumn> beside; // none: every column
    std::vector<schema::EntryColumn> needed;
    schema::EntryColumn excludedColumn = schema::EntryColumn::Nome;
    QStringList excluded;
    int count = 1;
    bool operator==(const Pick&) const = default;
};

// The statement of a pick, its values in the order of its placeholders, and
// the same statement reading only rowids.
QString pickSql(const Pick& pick);
QVariantList pickValues(const Pick& pick);
QString pickRowidSql(const Pick& pick);
// One of the pick's rows by its rowid, with the pick's columns.
QString pickRowSql(const Pick& pick);

} // namespace lookup
