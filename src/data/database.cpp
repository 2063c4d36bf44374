/*
 * Wraps one SQLite connection. open() checks the file on disk, opens it with the requested access,
 * registers the fold SQL function and probes the schema, and leaves a Portuguese message in
 * lastError when any step fails. exec() runs one prepared statement to completion, and
 * execScript() hands a whole script to sqlite3_exec. Transaction sends BEGIN, COMMIT and ROLLBACK
 * through a Database and tracks whether one is open, so repeated start() or commit() calls do no
 * harm.
 */
#include "database.h"

#include "lookup/fold.h"

#include <QFileInfo>
#include <sqlite3.h>

Database::~Database()
{
    close();
}

bool Database::open(const QString& fileName, Access access)
{
    // Opening again drops any earlier connection first, so a Database holds at most one handle.
    close();
    path = fileName;
    const QFileInfo file(fileName);
    if (!file.isFile()) {
        // A folder of that name is there to see; "not found" would puzzle.
        lastError = file.isDir() ? QStringLiteral("há uma pasta no lugar do arquivo")
                                 : QStringLiteral("o arquivo não foi encontrado");
        return false;
    }
    const bool readOnly = access == Access::ReadOnly;
    // A read-only open needs only read permission, while ReadWrite also needs write permission, so
    // a file that lacks it fails here with a clear reason instead of at the first write.
    if (!file.isReadable() || (!readOnly && !file.isWritable())) {
        lastError = readOnly ? QStringLiteral("não há permissão para ler o arquivo")
                             : QStringLiteral("não há permissão para ler e gravar o arquivo");
        return false;
    }
    const QByteArray utf8 = fileName.toUtf8();
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(utf8.constData(), &db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails; that handle carries the reason
        // and must still be closed. A null handle means SQLite could not allocate one.
        lastError = db ? describeDatabaseError(db) : QStringLiteral("falta memória");
        close();
        return false;
    }
    // A statement on a locked file waits up to 2000 ms before it fails as busy.
    sqlite3_busy_timeout(db, 2000);
    textfold::registerSqlFunction(db);
    // Opening is lazy in SQLite; touch the schema so a file that is not a
    // database fails here rather than at the first query.
    if (!exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        // The probe's message is kept across close() and then restored, so error() reports why the
        // file is not a database.
        const QString why = lastError;
        close();
        lastError = why;
        return false;
    }
    return true;
}

bool Database::openMemory()
{
    close();
    path = QStringLiteral(":memory:");
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return false;
    textfold::registerSqlFunction(db);
    return true;
}

void Database::close()
{
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

bool Database::exec(const QString& sql, const QVariantList& values)
{
    if (!db) {
        lastError = QStringLiteral("banco de dados fechado");
        return false;
    }
    Statement st(db, sql);
    if (!st.isValid() || !st.bind(values)) {
        lastError = st.error();
        return false;
    }
    int rc;
    // Rows are stepped and thrown away; the loop stops at the first code that is not a row, and
    // only SQLITE_DONE counts as success.
    while ((rc = st.step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        lastError = st.error();
        return false;
    }
    return true;
}

bool Database::execScript(const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        lastError = describeDatabaseError(sqlite3_extended_errcode(db), QString::fromUtf8(err));
        sqlite3_free(err);
        return false;
    }
    return true;
}

int Database::changes() const
{
    return db ? sqlite3_changes(db) : 0;
}

bool Transaction::start()
{
    // An active transaction is kept, not nested, so calling start() twice is harmless.
    if (active) return true;
    active = db.exec(QStringLiteral("BEGIN"));
    return active;
}

bool Transaction::commit()
{
    if (!active) return true;
    if (!db.exec(QStringLiteral("COMMIT"))) return false;
    active = false;
    return true;
}

bool Transaction::commitRetaining()
{
    // A failed commit starts nothing. If the commit succeeds but start fails, the changes are
    // durable and isActive() is false.
    return commit() && start();
}

bool Transaction::rollback()
{
    if (!active) return true;
    // The transaction is marked inactive before ROLLBACK runs, so even a failing ROLLBACK leaves
    // the object ready for start().
    active = false;
    return db.exec(QStringLiteral("ROLLBACK"));
}
