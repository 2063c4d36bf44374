#pragma once

#include <QString>
#include <QVariantList>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement over the SQLite C API, finalized on destruction.
// What went wrong with the database, said in Portuguese for the user, with
// SQLite's own English text as a detail at most.
QString describeDatabaseError(int code, const QString& detail);
QString describeDatabaseError(sqlite3* db);
// A value fit to be shown inside a message: at most length characters.
QString shortened(const QString& text, qsizetype length = 80);

class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return stmt != nullptr; }
    QString error() const { return lastError; }

    // Binds values in order to the ? placeholders; null QVariant binds NULL,
    // a QByteArray its bytes unchanged as text.
    bool bind(const QVariantList& values);
    int parameterCount() const;
    // SQLITE_ROW, SQLITE_DONE or an error code (then error() says why).
    int step();
    bool reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString text(int column) const;
    QByteArray bytes(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;
    // SQLITE_TEXT, SQLITE_NULL, ...: the value's own type, before any conversion.
    int type(int column) const;
    // The value's text without a copy, valid until the next step or reset;
    // data() is null for NULL (and never for a text, even an empty one).
    std::string_view textView(int column) const;

private:
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    QString lastError;
};

// The connection to the dictionary file.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file for reading and writing; never creates one, and
    // fails when the file is not an SQLite database.
    bool open(const QString& path);
    // A private in-memory database, for tests and tools.
    bool openMemory();
    void close();
    bool isOpen() const { return db != nullptr; }
    sqlite3* handle() const { return db; }
    QString error() const { return lastError; }
    QString fileName() const { return path; }

    // Runs one statement with bound values, discarding any rows.
    bool exec(const QString& sql, const QVariantList& values = {});
    // Runs a script of statements without values (fixtures, tools).
    bool execScript(const QString& sql);
    int changes() const;

private:
    sqlite3* db = nullptr;
    QString path;
    QString lastError;
};

// The single transaction of the data module. Changes are made durable by
// commit(); commitRetaining() commits and starts the next transaction at once.
class Transaction
{
public:
    explicit Transaction(Database& db) : db(db) {}
    bool isActive() const { return active; }
    bool start();
    bool commit();
    bool commitRetaining();
    bool rollback();
    QString error() const { return db.error(); }

private:
    Database& db;
    bool active = false;
};
