/*
 * Keeps the study records in an SQLite file: runs, every answer, each term's review box, per-run
 * tallies and miss counts. open() first tries the file. If that fails, it sets the file aside and
 * starts a fresh one, and as a last resort falls back to an in-memory database, leaving a notice
 * for takeNotice(). Every write goes through change(), which runs its statements in one
 * transaction and, on a damage code, sets the file aside and retries once. The readers return
 * empty results when no database is open.
 */
#include "studyfile.h"

#include "platform/platform.h"
#include "sqlite/statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace study {

namespace {

// Marks the file as ours ("OBXS"): a database of another program at our name
// is not taken for a study file.
constexpr int applicationId = 0x4F425853;
// openAt refuses a file whose user_version is higher than this, and stamps this value once the
// schema is in place.
constexpr int schemaVersion = 1;

// Every statement uses IF NOT EXISTS, so running this on a file that already has the schema
// changes nothing.
const char* const createSchema =
    "CREATE TABLE IF NOT EXISTS runs (id INTEGER PRIMARY KEY, at TEXT NOT NULL,"
    " kind INTEGER NOT NULL, questions INTEGER NOT NULL, review INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS answers (id INTEGER PRIMARY KEY,"
    " run INTEGER NOT NULL REFERENCES runs(id), kind INTEGER NOT NULL, term TEXT NOT NULL,"
    " value TEXT NOT NULL, right INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS answers_run ON answers(run);"
    "CREATE TABLE IF NOT EXISTS review (kind INTEGER NOT NULL, term TEXT NOT NULL,"
    " value TEXT NOT NULL, box INTEGER NOT NULL, due TEXT NOT NULL, PRIMARY KEY (kind, term));"
    "CREATE INDEX IF NOT EXISTS review_due ON review(due);"
    // What the progress page reads, kept up with each answer in its
    // transaction, so that the page reads a row per run and ten terms
    // instead of grouping every answer ever given.
    "CREATE TABLE IF NOT EXISTS run_kinds (run INTEGER NOT NULL REFERENCES runs(id),"
    " kind INTEGER NOT NULL, answered INTEGER NOT NULL, rights INTEGER NOT NULL,"
    " PRIMARY KEY (run, kind));"
    "CREATE TABLE IF NOT EXISTS misses (term TEXT PRIMARY KEY, count INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS misses_count ON misses(count DESC, term);";

// Each table read with every column the program uses: a file whose tables
// lack one is not usable.
const char* const schemaProbes[] = {"SELECT id, at, kind, questions, review FROM runs LIMIT 0",
                                    "SELECT id, run, kind, term, value, right FROM answers LIMIT 0",
                                    "SELECT kind, term, value, box, due FROM review LIMIT 0",
                                    "SELECT run, kind, answered, rights FROM run_kinds LIMIT 0",
                                    "SELECT term, count FROM misses LIMIT 0"};

// review.due is stored in this form, so comparing the text (due <= ?) orders dates correctly.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
// runs.at is stored as local time with no zone. Its text sorts in time order, which shares()
// relies on.
const QString timeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// The stored local time; Qt's ISO reader is many times quicker than a
// format's, which a thousand runs would feel.
QDateTime timeOf(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

QString dateText(const QDate& d)
{
    return d.toString(dateFormat);
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int pragmaInt(sqlite3* db, const char* name)
{
    Statement s(db, QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
    return s.isValid() && s.step() == SQLITE_ROW ? int(s.integer(0)) : -1;
}

// A damaged file that SQLite still opens: reading it may fail at any page.
bool damagedCode(int code)
{
    // The low byte is the primary code, so every extended variant of these codes counts as damage
    // too.
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR ||
           primary == SQLITE_CANTOPEN || primary == SQLITE_FORMAT || primary == SQLITE_ERROR;
}

} // namespace

QString StudyFile::defaultPath()
{
    return QDir(platform::userDataFolder()).filePath(QStringLiteral("estudo.sqlite"));
}

StudyFile::StudyFile(QString path) : file(std::move(path)) {}

StudyFile::~StudyFile()
{
    close();
}

void StudyFile::close()
{
    // sqlite3_close_v2 defers the real close until any statements still open on db are finalized.
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

bool StudyFile::openAt(const QString& name)
{
    close();
    const QByteArray utf8 = name.toUtf8();
    sqlite3* opened = nullptr;
    const int code = sqlite3_open_v2(utf8.constData(), &opened,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite may return a handle even when opening fails, so that handle is closed here as well.
    if (code != SQLITE_OK) {
        sqlite3_close_v2(opened);
        return false;
    }
    db = opened;
    // Waits up to 2000 ms for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db, 2000);
    {
        // quick_check returns the single row "ok" when it finds no problem. The block finalizes
        // the check before any later step runs.
        Statement check(db, QStringLiteral("PRAGMA quick_check"));
        if (!check.isValid() || check.step() != SQLITE_ROW ||
            check.text(0) != QLatin1String("ok")) {
            close();
            return false;
        }
    }
    const int id = pragmaInt(db, "application_id");
    const int version = pragmaInt(db, "user_version");
    // An id of 0 or a version of 0 is a file never stamped, such as a new empty one, and is
    // accepted and stamped below. A file with another program's id, or a newer version, is
    // refused, and open() then sets it aside.
    if (id < 0 || (id != 0 && id != applicationId) || version < 0 || version > schemaVersion) {
        close();
        return false;
    }
    // The tables are checked before anything is written: a file that turns
    // out not to be ours is kept aside as it was found.
    bool made = exec(db, "BEGIN IMMEDIATE") && exec(db, createSchema);
    // The probes run inside the transaction. A table that already existed with other columns fails
    // to prepare, and the file is refused.
    for (const char* probe : schemaProbes) {
        if (!made) break;
        made = Statement(db, QString::fromLatin1(probe)).isValid();
    }
    static_assert(applicationId == 1329748051);
    made = made && exec(db, "PRAGMA application_id = 1329748051") &&
           exec(db, "PRAGMA user_version = 1") && exec(db, "COMMIT");
    if (!made) {
        // The rollback undoes any tables created, so a refused file is left as it was found.
        exec(db, "ROLLBACK");
        close();
        return false;
    }
    // Each commit is in the file (the log) when it returns, so a crash of the
    // program loses nothing committed; the log is synced to the disk at its
    // checkpoints, not at every answer, whose wait would be felt between two
    // questions. A power cut may lose the last answers, never the file.
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA synchronous = NORMAL");
    return true;
}

bool StudyFile::setAside()
{
    close();
    const QFileInfo info(file);
    // A free name beside it: estudo.sqlite.danificado, then -2, -3...
    QString name = file + QStringLiteral(".danificado");
    // exists() follows symbolic links, so a dangling link reads as absent; isSymLink() keeps that
    // name from being reused.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = file + QStringLiteral(".danificado-%1").arg(n);
    // When the file does not exist there is nothing to move, and setAside still succeeds with
    // aside left empty.
    if (info.exists() && !QDir().rename(file, name)) return false;
    // A journal left beside the damaged file would be played into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString extra = file + QLatin1String(suffix);
        // The side files move under the new name's suffixes. A failed rename here does not stop
        // setAside.
        if (QFileInfo::exists(extra)) QDir().rename(extra, name + QLatin1String(suffix));
    }
    aside = info.exists() ? name : QString();
    return true;
}

void StudyFile::openInMemory()
{
    // The notice is set whatever openAt returns. If even this fails, db stays null, every reader
    // returns empty and change() returns false.
    openAt(QStringLiteral(":memory:"));
    notice = QStringLiteral("Não foi possível abrir nem criar o arquivo de estudo \"%1\". O quiz "
                            "continua, mas as respostas não serão guardadas.")
                 .arg(QDir::toNativeSeparators(file));
}

StudyFile::Opened StudyFile::open()
{
    // Creates the folder first, so a new file can be made on a first run.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (openAt(file)) return Opened::Ok;
    // Opens again only once setAside has moved the file and its side files out of the way.
    if (setAside() && openAt(file)) {
        notice = QStringLiteral("O arquivo de estudo estava danificado e foi guardado à parte como "
                                "\"%1\". Um novo arquivo de estudo foi iniciado.")
                     .arg(QDir::toNativeSeparators(aside));
        return Opened::Replaced;
    }
    openInMemory();
    return Opened::InMemory;
}

QString StudyFile::takeNotice()
{
    // Returns the notice and clears it, so each notice is shown once.
    return std::exchange(notice, QString());
}

bool StudyFile::changeOnce(const QList<std::pair<QString, QVariantList>>& statements, int* code)
{
    *code = SQLITE_OK;
    if (!db) return false;
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy file fails here rather than
    // halfway through the statements.
    if (!exec(db, "BEGIN IMMEDIATE")) {
        *code = sqlite3_extended_errcode(db);
        return false;
    }
    for (const auto& [sql, values] : statements) {
        Statement s(db, sql);
        // A failed prepare or bind yields the connection's code. Any step result other than
        // SQLITE_DONE, a returned row included, fails the whole transaction.
        const int step = s.isValid() && s.bind(values) ? s.step() : sqlite3_errcode(db);
        if (step != SQLITE_DONE) {
            *code = sqlite3_extended_errcode(db);
            exec(db, "ROLLBACK");
            return false;
        }
    }
    if (!exec(db, "COMMIT")) {
        *code = sqlite3_extended_errcode(db);
        exec(db, "ROLLBACK");
        return false;
    }
    return true;
}

bool StudyFile::change(const QList<std::pair<QString, QVariantList>>& statements)
{
    int code = SQLITE_OK;
    if (changeOnce(statements, &code)) return true;
    // Only damage codes lead to recovery. A busy, full or read-only file returns false and stays
    // in place.
    if (!damagedCode(code)) return false;
    // Damaged since it was opened: kept aside like a file found damaged.
    if (setAside() && openAt(file)) {
        notice = QStringLiteral("O arquivo de estudo estava danificado e foi guardado à parte como "
                                "\"%1\". Um novo arquivo de estudo foi iniciado.")
                     .arg(QDir::toNativeSeparators(aside));
    } else {
        openInMemory();
    }
    // The same statements run once more against the fresh file or the in-memory database. Whether
    // they succeed is the result.
    return changeOnce(statements, &code);
}

qint64 StudyFile::startRun(const QDateTime& at, int kind, int questions, bool review)
{
    if (!change({{QStringLiteral("INSERT INTO runs (at, kind, questions, review) VALUES (?,?,?,?)"),
                  {at.toString(timeFormat), kind, questions, review ? 1 : 0}}}))
        return 0;
    return sqlite3_last_insert_rowid(db);
}

std::optional<Placement> StudyFile::placement(int kind, const QString& term)
{
    if (!db) return std::nullopt;
    Statement s(db, QStringLiteral("SELECT box, due FROM review WHERE kind = ? AND term = ?"));
    if (!s.isValid() || !s.bind({kind, term}) || s.step() != SQLITE_ROW) return std::nullopt;
    // No row means the term is not in the review, and the result is nullopt.
    return Placement{int(s.integer(0)), QDate::fromString(s.text(1), Qt::ISODate)};
}

// Example: a term in box 2, due today and answered right, moves to box 3 due in 4 days, written
// with INSERT OR REPLACE. Answered right before its due day, after equals before and the review
// row is left alone. Answered right in box 5 when due, after is nullopt and the row is deleted.
// Every statement commits together through change().
bool StudyFile::recordAnswer(qint64 run, int kind, const QString& term, const QString& value,
                             bool right, const QDate& today)
{
    const std::optional<Placement> before = placement(kind, term);
    const std::optional<Placement> after = placeAfter(before, right, today);
    QList<std::pair<QString, QVariantList>> statements{
        {QStringLiteral("INSERT INTO answers (run, kind, term, value, right) VALUES (?,?,?,?,?)"),
         {run, kind, term, value, right ? 1 : 0}},
        {QStringLiteral("INSERT INTO run_kinds (run, kind, answered, rights) VALUES (?,?,1,?) "
                        "ON CONFLICT (run, kind) DO UPDATE SET answered = answered + 1, "
                        "rights = rights + excluded.rights"),
         {run, kind, right ? 1 : 0}}};
    if (!right)
        statements.append({QStringLiteral("INSERT INTO misses (term, count) VALUES (?, 1) "
                                          "ON CONFLICT (term) DO UPDATE SET count = count + 1"),
                           {term}});
    if (after && after != before)
        statements.append({QStringLiteral("INSERT OR REPLACE INTO review (kind, term, value, box, "
                                          "due) VALUES (?,?,?,?,?)"),
                           {kind, term, value, after->box, dateText(after->due)}});
    else if (!after && before)
        statements.append(
            {QStringLiteral("DELETE FROM review WHERE kind = ? AND term = ?"), {kind, term}});
    return change(statements);
}

// Compares the ISO date texts, so terms due on earlier days count as well.
int StudyFile::dueCount(const QDate& today)
{
    if (!db) return 0;
    Statement s(db, QStringLiteral("SELECT count(*) FROM review WHERE due <= ?"));
    if (!s.isValid() || !s.bind({dateText(today)}) || s.step() != SQLITE_ROW) return 0;
    return int(s.integer(0));
}

QList<DueTerm> StudyFile::due(const QDate& today, int limit)
{
    QList<DueTerm> out;
    if (!db) return out;
    Statement s(db, QStringLiteral("SELECT kind, term, value, box FROM review WHERE due <= ? "
                                   "ORDER BY due, kind, term LIMIT ?"));
    // The oldest due terms come first; limit caps how many are returned.
    if (!s.isValid() || !s.bind({dateText(today), limit})) return out;
    while (s.step() == SQLITE_ROW)
        out.append({int(s.integer(0)), s.text(1), s.text(2), int(s.integer(3))});
    return out;
}

QList<RunShare> StudyFile::shares()
{
    QList<RunShare> out;
    if (!db) return out;
    Statement s(db, QStringLiteral("SELECT runs.id, runs.at, k.kind, k.answered, k.rights "
                                   "FROM run_kinds AS k JOIN runs ON runs.id = k.run "
                                   "ORDER BY runs.at, runs.id, k.kind"));
    if (!s.isValid()) return out;
    while (s.step() == SQLITE_ROW)
        out.append({s.integer(0), QDate::fromString(s.text(1).left(10), Qt::ISODate),
                    int(s.integer(2)), int(s.integer(3)), int(s.integer(4))});
    return out;
}

QList<Missed> StudyFile::mostMissed(int count)
{
    QList<Missed> out;
    if (!db) return out;
    Statement s(db,
                QStringLiteral("SELECT term, count FROM misses ORDER BY count DESC, term LIMIT ?"));
    if (!s.isValid() || !s.bind({count})) return out;
    while (s.step() == SQLITE_ROW)
        out.append({s.text(0), int(s.integer(1))});
    return out;
}

QList<HistoryRow> StudyFile::history()
{
    QList<HistoryRow> out;
    if (!db) return out;
    Statement s(db, QStringLiteral("SELECT runs.at, answers.kind, runs.questions, runs.review, "
                                   "answers.term, answers.right FROM answers "
                                   "JOIN runs ON runs.id = answers.run ORDER BY answers.id"));
    if (!s.isValid()) return out;
    while (s.step() == SQLITE_ROW)
        out.append({timeOf(s.text(0)), int(s.integer(1)), int(s.integer(2)), s.integer(3) != 0,
                    s.text(4), s.integer(5) != 0});
    return out;
}

} // namespace study
