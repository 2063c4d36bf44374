#pragma once

#include "sqlite/statement.h"

#include <QString>
#include <QVariantList>

struct sqlite3;

// The connection to the dictionary file.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    enum class Access
    {
        ReadWrite,
        ReadOnly
    };
    // Opens an existing file (for reading and writing unless asked
    // otherwise); never creates one, and fails when the file is not an SQLite
    // database.
    bool open(const QString& path, Access access = Access::ReadWrite);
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
