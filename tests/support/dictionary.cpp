/*
 * Writes and reads test dictionary files with SQLite. create() replaces the file, lays down the
 * shipped tables and fills them in one transaction. favorites() opens the file on a fresh
 * connection and reads back the committed favourites. Database's error text is what create()
 * reports.
 */
#include "dictionary.h"

#include "data/database.h"

#include <QFile>
#include <sqlite3.h>

namespace dictionary {

const char* const schema =
    "CREATE TABLE verbetes (slug TEXT, nome TEXT, significado TEXT, sinonimos TEXT,"
    " ingles TEXT, tema TEXT, imagem TEXT, copyright TEXT);"
    "CREATE TABLE favoritos (nome TEXT, slug TEXT UNIQUE, significado TEXT);"
    "CREATE TABLE config (value TEXT);";

bool create(const QString& file, const QList<Entry>& entries, int version,
            const QList<Favorite>& favorites, QString* error)
{
    // Any earlier file is removed first, so leftover tables or rows never mix with the new ones.
    QFile::remove(file);
    sqlite3* raw = nullptr;
    // sqlite3_open creates the missing file; the handle is closed at once, and Database then opens
    // a file that already exists.
    if (sqlite3_open(file.toUtf8().constData(), &raw) != SQLITE_OK) {
        sqlite3_close(raw);
        return false;
    }
    sqlite3_close(raw);
    Database db;
    auto fail = [&] {
        if (error)
            *error = db.error();
        return false;
    };
    if (!db.open(file))
        return fail();
    // BEGIN opens one transaction, so every insert and the config row become visible together at
    // COMMIT.
    if (!db.execScript(QString::fromLatin1(schema)) || !db.execScript(QStringLiteral("BEGIN;")))
        return fail();
    for (const Entry& e : entries)
        if (!db.exec(QStringLiteral("INSERT INTO verbetes VALUES (?,?,?,?,?,?,?,?)"),
                     {e.slug, e.nome, e.significado, e.sinonimos, e.ingles, e.tema, e.imagem,
                      e.copyright}))
            return fail();
    for (const Favorite& f : favorites)
        if (!db.exec(QStringLiteral("INSERT INTO favoritos VALUES (?,?,?)"),
                     {f.nome, f.slug, f.significado}))
            return fail();
    if (!db.exec(QStringLiteral("INSERT INTO config VALUES (?)"), {QString::number(version)}) ||
        !db.execScript(QStringLiteral("COMMIT;")))
        return fail();
    return true;
}

QList<Favorite> favorites(const QString& file)
{
    QList<Favorite> out;
    Database db;
    if (!db.open(file))
        return out;
    Statement st(db.handle(), QStringLiteral("SELECT nome, slug, significado FROM favoritos ORDER BY slug"));
    while (st.step() == SQLITE_ROW)
        out.append({st.text(0), st.text(1), st.text(2)});
    return out;
}

} // namespace dictionary
