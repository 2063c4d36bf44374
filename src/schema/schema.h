#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

// The dictionary file's tables as the installation ships them: their names,
// their columns, and the statements that create and fill them. The program
// reads the entries and the data version and keeps the user's favourites
// there; the dictionary builder writes whole files; the launcher reads the
// favourites and the version of a user's copy.
namespace schema {

inline constexpr QLatin1StringView entriesTable("verbetes");
inline constexpr QLatin1StringView favoritesTable("favoritos");
inline constexpr QLatin1StringView configTable("config");

// The columns of the entries table, in the table's order.
enum class EntryColumn : uint8_t
{
    Slug,
    Nome,
    Significado,
    Sinonimos,
    Ingles,
    Tema,
    Imagem,
    Copyright
};
inline constexpr std::array entryColumns = {
    EntryColumn::Slug,   EntryColumn::Nome, EntryColumn::Significado, EntryColumn::Sinonimos,
    EntryColumn::Ingles, EntryColumn::Tema, EntryColumn::Imagem,      EntryColumn::Copyright};
QLatin1StringView nameOf(EntryColumn column);
// The column of that exact name, if the entries table has one.
std::optional<EntryColumn> entryColumn(QStringView name);

// The column of the data version in the config table.
inline constexpr QLatin1StringView versionColumn("value");

// Every table with the columns the program reads of it.
struct Table
{
    QLatin1StringView name;
    QList<QLatin1StringView> columns;
};
const QList<Table>& tables();

// Creating and filling a dictionary file: the three tables, then one
// statement a row of each (values bound in the columns' order).
const QString& createTables();
const QString& insertEntry();
const QString& insertFavorite();
const QString& insertVersion();

// The data version (its row of the config table): the whole table, as the
// program opens it, or the version alone.
const QString& selectConfig();
const QString& selectVersion();

// The user's favourites as the program keeps them. Adding an entry that is
// already a favourite (same slug) leaves it once; removing takes every
// favourite of that term, homonyms included.
namespace favorites {
const QString& add();    // nome, slug, significado
const QString& remove(); // nome
const QString& clear();
// The list the program shows, in slug order: as first opened, and as opened
// again after each change.
const QString& listAtStart();
const QString& list();
// nome, slug, significado of each favourite, in slug order.
const QString& values();
} // namespace favorites

} // namespace schema
