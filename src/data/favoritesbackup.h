#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The favourites backup file written before an update and read back at the
// next start. Each favourite is one line of the form
//   INSERT OR IGNORE INTO favoritos VALUES ("nome", "slug", "significado");
// ending in CR LF, values in double quotes with inner double quotes doubled.
// The file is never run as SQL: the reader accepts exactly this form and
// hands back the values, so a tampered file cannot do anything else.
namespace favoritesbackup {

struct Favorite
{
    QString nome;
    QString slug;
    QString significado;
    bool operator==(const Favorite&) const = default;
};

QByteArray line(const Favorite& favorite);

struct Parsed
{
    QList<Favorite> favorites;
    int skipped = 0; // statements of any other form
};

Parsed parse(const QByteArray& file);

} // namespace favoritesbackup
