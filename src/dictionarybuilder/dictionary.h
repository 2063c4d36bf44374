#pragma once

#include "data/database.h"

#include <QList>
#include <QString>
#include <memory>

// Builds dictionary files the way the installation ships them: for the demo,
// the benchmarks and the tests. The program itself never creates tables.
namespace dictionary {

struct Entry
{
    QString slug, nome, significado, sinonimos, ingles, tema, imagem, copyright;
};

struct Favorite
{
    QString nome, slug, significado;
};

// Writes a dictionary file row by row in one transaction, so that a large
// one never has to be held in memory whole.
class Writer
{
public:
    enum class Journal
    {
        Kept,
        // Neither journal nor syncs: quicker, for files that can be made again.
        Off
    };
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Creates (replacing) the file with the tables, and begins.
    bool create(const QString& file, int version = 1, Journal journal = Journal::Kept);
    bool add(const Entry& entry);
    bool add(const Favorite& favorite);
    // Writes the version and commits.
    bool finish();
    QString error() const { return lastError; }

private:
    bool fail(const QString& why);

    Database db;
    std::unique_ptr<Statement> insertEntry;
    int version = 1;
    QString lastError;
};

// Creates (replacing) an SQLite file with verbetes, favoritos and config.
bool create(const QString& file, const QList<Entry>& entries, int version = 1,
            const QList<Favorite>& favorites = {}, QString* error = nullptr);

// Reads entries from a table of tab-separated columns in Entry's order, one
// entry a line after a heading line, as the demo's sources keep them.
bool readEntries(const QString& file, QList<Entry>* out, QString* error);

// Reads the favourites back in slug order.
QList<Favorite> favorites(const QString& file);

} // namespace dictionary
