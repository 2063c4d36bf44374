#pragma once

#include <QString>
#include <QVariantList>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// What went wrong with the database, said in Portuguese for the user, with
// SQLite's own English text as a detail at most.
QString describeDatabaseError(int code, const QString& detail);
QString describeDatabaseError(sqlite3* db);
// A value fit to be shown inside a message: at most length characters.
QString shortened(const QString& text, qsizetype length = 80);

// One prepared statement over the SQLite C API, finalized on destruction.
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
