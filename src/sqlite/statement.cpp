/*
 * Wraps one SQLite prepared statement and turns SQLite errors into Portuguese messages for the
 * user. The constructor prepares the SQL. If that fails, the statement stays invalid and error()
 * holds the reason. Callers bind values, call step() until it stops returning SQLITE_ROW, and read
 * the current row's columns. Each failing call stores describeDatabaseError of the connection in
 * lastError.
 */
#include "statement.h"

#include "utf8text.h"

#include <QRegularExpression>
#include <sqlite3.h>

// A missing table or column is recognised from SQLite's English detail and named in the message;
// otherwise the code picks the sentence. For example, the detail "no such column: foo" gives: a
// coluna "foo" não existe (no such column: foo).
QString describeDatabaseError(int code, const QString& detail)
{
    static const QRegularExpression missing(QStringLiteral(R"(^no such (table|column): (\S+))"));
    const QRegularExpressionMatch m = missing.match(detail);
    QString what;
    if (m.hasMatch())
        what =
            (m.captured(1) == QLatin1String("table") ? QStringLiteral("a tabela \"%1\" não existe")
                                                     : QStringLiteral("a coluna \"%1\" não existe"))
                .arg(m.captured(2));
    else
        switch (code & 0xFF) {
        // Masking with 0xFF reduces an extended code to its primary code, so every extended I/O
        // error, for instance, lands in the SQLITE_IOERR case.
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            what = QStringLiteral("o arquivo está danificado ou não é um banco de dados");
            break;
        case SQLITE_READONLY:
            what = QStringLiteral("o banco de dados só pode ser lido, não gravado");
            break;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            what = QStringLiteral("não há permissão para usar o banco de dados");
            break;
        case SQLITE_CANTOPEN:
            what = QStringLiteral("não foi possível abrir o arquivo");
            break;
        case SQLITE_FULL:
            what = QStringLiteral("não há espaço livre no disco");
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            what = QStringLiteral("o banco de dados está em uso por outro programa");
            break;
        case SQLITE_IOERR:
            what = QStringLiteral("houve um erro de leitura ou gravação no disco");
            break;
        case SQLITE_NOMEM:
            what = QStringLiteral("falta memória");
            break;
        default:
            what = QStringLiteral("o banco de dados não aceitou a operação");
            break;
        }
    // SQLite's own words, in English, only as a detail.
    return detail.isEmpty() ? what : what + QStringLiteral(" (") + shortened(detail, 200) + u')';
}

// SQLite keeps only the latest call's code and message on the connection, so this must run before
// another call on db replaces them.
QString describeDatabaseError(sqlite3* db)
{
    return describeDatabaseError(sqlite3_extended_errcode(db),
                                 QString::fromUtf8(sqlite3_errmsg(db)));
}

// Length counts UTF-16 units. Longer text keeps its first length units plus an ellipsis: 250 units
// with length 200 give 201.
QString shortened(const QString& text, qsizetype length)
{
    return text.size() <= length ? text : text.left(length) + QChar(0x2026);
}

Statement::Statement(sqlite3* db, const QString& sql) : db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in sql is compiled, because the tail pointer is null and any
    // remaining text is ignored.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        lastError = describeDatabaseError(db);
        // Finalizing a null statement is harmless. Resetting stmt to null is what makes isValid()
        // false.
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt);
}

// Stops at the first failing value and leaves the earlier ones bound. More values than
// placeholders fail with SQLite's range error.
bool Statement::bind(const QVariantList& values)
{
    // SQLite numbers bind parameters from 1.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::QByteArray) {
            // Bytes that are not valid UTF-8 reach SQLite as they are.
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local QByteArray dies at
            // the end of this branch.
            rc = sqlite3_bind_text(stmt, i + 1, bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
        } else {
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            lastError = describeDatabaseError(db);
            return false;
        }
    }
    return true;
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(stmt);
}

int Statement::step()
{
    const int rc = sqlite3_step(stmt);
    // SQLITE_ROW and SQLITE_DONE leave lastError alone, so it keeps the previous failure's message
    // until a new one.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) lastError = describeDatabaseError(db);
    return rc;
}

bool Statement::reset()
{
    return sqlite3_reset(stmt) == SQLITE_OK;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt, column));
}

QString Statement::text(int column) const
{
    // Value first, then its length: SQLite's documented order.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // A null pointer means an SQL NULL and gives a null QString. utf8Text keeps a leading U+FEFF
    // that fromUtf8 would drop.
    return p ? utf8Text(QByteArrayView(p, sqlite3_column_bytes(stmt, column))) : QString();
}

QByteArray Statement::bytes(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The stored UTF-8 bytes are returned undecoded. A number column comes back in the text form
    // sqlite3_column_text converts it to.
    return p ? QByteArray(p, sqlite3_column_bytes(stmt, column)) : QByteArray();
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

int Statement::type(int column) const
{
    return sqlite3_column_type(stmt, column);
}

std::string_view Statement::textView(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(stmt, column))) : std::string_view();
}
