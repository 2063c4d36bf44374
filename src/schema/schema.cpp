/*
 * Maps the entries table's columns to their names by enum value, and lists the tables the program
 * reads. It also holds the SQL text run on the dictionary file. Every statement is a
 * function-local static that is built on the first call and returned by reference, so callers
 * share one string. The entries table's column list is derived from nameOf, which keeps it in the
 * enum's order.
 */
#include "schema.h"

#include <algorithm>

namespace schema {

QLatin1StringView nameOf(EntryColumn column)
{
    // Indexed by the enum's underlying value, so this array must follow EntryColumn's order; the
    // static_assert checks only the count.
    static constexpr QLatin1StringView names[] = {
        QLatin1StringView("slug"),        QLatin1StringView("nome"),
        QLatin1StringView("significado"), QLatin1StringView("sinonimos"),
        QLatin1StringView("ingles"),      QLatin1StringView("tema"),
        QLatin1StringView("imagem"),      QLatin1StringView("copyright")};
    static_assert(std::size(names) == entryColumns.size());
    return names[static_cast<size_t>(column)];
}

std::optional<EntryColumn> entryColumn(QStringView name)
{
    // A linear search over the eight columns by exact, case-sensitive name, so "Nome" finds
    // nothing.
    const auto* found = std::find_if(entryColumns.begin(), entryColumns.end(),
                                     [&](EntryColumn c) { return nameOf(c) == name; });
    if (found == entryColumns.end()) return std::nullopt;
    return *found;
}

const QList<Table>& tables()
{
    static const QList<Table> list = [] {
        Table entries{entriesTable, {}};
        for (const EntryColumn c : entryColumns)
            entries.columns.append(nameOf(c));
        return QList<Table>{
            entries,
            {favoritesTable,
             {QLatin1StringView("nome"), QLatin1StringView("slug"),
              QLatin1StringView("significado")}},
            {configTable, {versionColumn}},
        };
    }();
    return list;
}

const QString& createTables()
{
    // The three statements sit in one string, each ended by a semicolon. The UNIQUE on slug is
    // what lets favorites::add keep a single row per slug.
    static const QString sql = QStringLiteral(
        "CREATE TABLE verbetes (slug TEXT, nome TEXT, significado TEXT, sinonimos TEXT,"
        " ingles TEXT, tema TEXT, imagem TEXT, copyright TEXT);"
        "CREATE TABLE favoritos (nome TEXT, slug TEXT UNIQUE, significado TEXT);"
        "CREATE TABLE config (value TEXT);");
    return sql;
}

const QString& insertEntry()
{
    static const QString sql = QStringLiteral("INSERT INTO verbetes VALUES (?,?,?,?,?,?,?,?)");
    return sql;
}

const QString& insertFavorite()
{
    static const QString sql = QStringLiteral("INSERT INTO favoritos VALUES (?,?,?)");
    return sql;
}

const QString& insertVersion()
{
    static const QString sql = QStringLiteral("INSERT INTO config VALUES (?)");
    return sql;
}

const QString& selectConfig()
{
    static const QString sql = QStringLiteral("SELECT * FROM config");
    return sql;
}

const QString& selectVersion()
{
    static const QString sql = QStringLiteral("SELECT value FROM config");
    return sql;
}

namespace favorites {

const QString& add()
{
    // OR IGNORE turns a clash on the unique slug into a no-op instead of an error.
    static const QString sql = QStringLiteral("INSERT OR IGNORE INTO favoritos VALUES (?, ?, ?);");
    return sql;
}

const QString& remove()
{
    static const QString sql = QStringLiteral("DELETE FROM favoritos WHERE nome = ?");
    return sql;
}

const QString& clear()
{
    static const QString sql = QStringLiteral("DELETE FROM favoritos");
    return sql;
}

const QString& listAtStart()
{
    // Gives the same rows and order as list(), because ASC is SQLite's default direction and the
    // case of the keywords does not matter.
    static const QString sql = QStringLiteral("SELECT * FROM favoritos ORDER by slug ASC");
    return sql;
}

const QString& list()
{
    static const QString sql = QStringLiteral("SELECT * FROM favoritos ORDER BY slug");
    return sql;
}

const QString& values()
{
    // Names its three columns, so the values arrive in this order whatever the table's layout.
    static const QString sql =
        QStringLiteral("SELECT nome, slug, significado FROM favoritos ORDER BY slug");
    return sql;
}

} // namespace favorites

} // namespace schema
