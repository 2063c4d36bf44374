/*
 * Builds dictionary files. Writer::create replaces the file, creates the tables and opens one
 * transaction; each add inserts a row inside it, and finish writes the version and commits.
 * create() runs that sequence over two lists and stops at the first failure. readEntries parses
 * tab-separated tables, and favorites reads the favourites back.
 */
#include "dictionary.h"

#include "schema/schema.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace dictionary {

Writer::Writer() = default;
Writer::~Writer() = default;

bool Writer::fail(const QString& why)
{
    lastError = why;
    return false;
}

bool Writer::create(const QString& file, int fileVersion, Journal journal)
{
    // The prepared insert belongs to the old connection, so it is released before that connection
    // closes.
    insertEntry.reset();
    db.close();
    version = fileVersion;
    QFile::remove(file);
    // Database opens only files that exist.
    sqlite3* raw = nullptr;
    const bool made = sqlite3_open(file.toUtf8().constData(), &raw) == SQLITE_OK;
    // SQLite may hand back a handle even when opening fails, so the handle is closed either way;
    // only the file's creation was wanted.
    sqlite3_close(raw);
    if (!made) return fail(QStringLiteral("não foi possível criar ") + file);
    if (!db.open(file)) return fail(db.error());
    if (journal == Journal::Off &&
        !db.execScript(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;")))
        return fail(db.error());
    if (!db.execScript(schema::createTables()) || !db.execScript(QStringLiteral("BEGIN;")))
        return fail(db.error());
    insertEntry = std::make_unique<Statement>(db.handle(), schema::insertEntry());
    if (!insertEntry->isValid()) return fail(insertEntry->error());
    return true;
}

bool Writer::add(const Entry& e)
{
    if (!insertEntry) return fail(QStringLiteral("arquivo não criado"));
    // One prepared statement serves every entry; the reset lets it run again with new values
    // bound.
    insertEntry->reset();
    if (!insertEntry->bind({e.slug, e.nome, e.significado, e.sinonimos, e.ingles, e.tema, e.imagem,
                            e.copyright}) ||
        insertEntry->step() != SQLITE_DONE)
        return fail(insertEntry->error());
    return true;
}

bool Writer::add(const Favorite& f)
{
    if (!db.exec(schema::insertFavorite(), {f.nome, f.slug, f.significado}))
        return fail(db.error());
    return true;
}

bool Writer::finish()
{
    // Released first, so a later add fails with the "arquivo não criado" message.
    insertEntry.reset();
    if (!db.exec(schema::insertVersion(), {QString::number(version)}) ||
        !db.execScript(QStringLiteral("COMMIT;")))
        return fail(db.error());
    db.close();
    return true;
}

bool create(const QString& file, const QList<Entry>& entries, int version,
            const QList<Favorite>& favorites, QString* error)
{
    Writer writer;
    bool ok = writer.create(file, version);
    // Testing ok in the loop conditions stops at the first failure, and that failure's message is
    // the one reported.
    for (qsizetype i = 0; ok && i < entries.size(); ++i)
        ok = writer.add(entries[i]);
    for (qsizetype i = 0; ok && i < favorites.size(); ++i)
        ok = writer.add(favorites[i]);
    ok = ok && writer.finish();
    if (!ok && error) *error = writer.error();
    return ok;
}

QList<Favorite> favorites(const QString& file)
{
    QList<Favorite> out;
    Database db;
    if (!db.open(file)) return out;
    Statement st(db.handle(), schema::favorites::values());
    while (st.step() == SQLITE_ROW)
        out.append({st.text(0), st.text(1), st.text(2)});
    return out;
}

bool readEntries(const QString& file, QList<Entry>* out, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = file + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Starts at 1 to skip the heading line. i + 1 is the line's number counted from 1, so the
    // third line reports as ":3:".
    for (int i = 1; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // This also drops the empty piece after a final newline.
        if (line.isEmpty()) continue;
        const QStringList c = line.split(QLatin1Char('\t'));
        // Split keeps empty parts, so empty columns still count. Entries read before a bad line
        // stay in out.
        if (c.size() != 8) {
            *error =
                QStringLiteral("%1:%2: %3 campos em vez de 8").arg(file).arg(i + 1).arg(c.size());
            return false;
        }
        out->append({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]});
    }
    return true;
}

} // namespace dictionary
