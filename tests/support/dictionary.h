#pragma once

#include <QList>
#include <QString>

// Builds dictionary files the way the installation ships them: for the demo,
// the tests and the benchmarks. The program itself never creates tables.
namespace dictionary {

struct Entry
{
    QString slug, nome, significado, sinonimos, ingles, tema, imagem, copyright;
};

struct Favorite
{
    QString nome, slug, significado;
};

// The tables as the installation ships them.
extern const char* const schema;

// Creates (replacing) an SQLite file with verbetes, favoritos and config.
bool create(const QString& file, const QList<Entry>& entries, int version = 1,
            const QList<Favorite>& favorites = {}, QString* error = nullptr);

// Reads the favourites back in slug order (for tests).
QList<Favorite> favorites(const QString& file);

} // namespace dictionary
