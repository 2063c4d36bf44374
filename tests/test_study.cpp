/*
 * Tests the study record. The box rules of placeAfter are checked for each case. StudyFile keeps
 * reviews across reopenings, recovers when its file is damaged or cannot be written, and exports
 * its history to CSV. The chart's point layout is checked too. All tests share one temporary
 * directory, and cleanup empties it after each test, so every test starts with nothing at the
 * study file's path. StudyFile is used in order: open, then startRun for a run id, then
 * recordAnswer against that id; the query methods then show what was kept.
 */
#include "study/history.h"
#include "study/schedule.h"
#include "study/studyfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using study::Placement;
using study::StudyFile;

namespace {

// Fixed reference day. Every due date in the box table and in the file tests is counted from it,
// so expected dates are plain offsets.
const QDate monday(2026, 3, 2);

// Returns an empty array when the file cannot be opened, so a missing aside file compares unequal
// to any non-empty expected bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Fields of a CSV line as RFC 4180 reads them.
QStringList csvFields(const QString& line)
{
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote yields one literal quote and skips its twin. A single
            // quote ends the quoted part, so a comma inside quotes stays part of the field.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            out.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no trailing comma, so it is appended after the loop. An empty line yields
    // one empty field.
    out.append(field);
    return out;
}

} // namespace

// Every test writes its study file inside the same temporary directory, which lives as long as the
// test object.
class TestStudy : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Fixed name inside the shared directory. Tests that put a file, folder or database there rely
    // on StudyFile being given exactly this path.
    QString path() const { return dir.filePath(QStringLiteral("estudo.sqlite")); }

private Q_SLOTS:
    // Runs after each test. Owner permissions are restored first, so removal is not blocked by
    // entries whose permissions were changed.
    void cleanup()
    {
        for (const QString& name :
             QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            QFile::setPermissions(dir.filePath(name),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // An entry may be a folder (folderAtTheName puts one at the study path, and the
            // damaged one is kept aside as a folder) or a file. Both removals are tried, and the
            // one that does not apply does nothing.
            QDir(dir.filePath(name)).removeRecursively();
            QFile::remove(dir.filePath(name));
        }
    }

    // Each row gives the placement before an answer, whether it was right, and the placement
    // expected afterwards on the reference day. An empty optional means the term is not in any
    // box.
    void boxes_data()
    {
        QTest::addColumn<std::optional<Placement>>("before");
        QTest::addColumn<bool>("right");
        QTest::addColumn<std::optional<Placement>>("after");
        const std::optional<Placement> none;
        QTest::newRow("missed: box 1, tomorrow")
            << none << false << std::optional(Placement{1, monday.addDays(1)});
        QTest::newRow("right, never missed") << none << true << none;
        QTest::newRow("right in box 1 when due") << std::optional(Placement{1, monday}) << true
                                                 << std::optional(Placement{2, monday.addDays(2)});
        // A right answer counts from the answer day, not from the old due day. Box 3, overdue
        // since five days before, goes to box 4 due eight days after the reference day. The rows
        // fit an interval of 2^(old box) days: 2, 8 and 16 for boxes 1, 3 and 4.
        QTest::newRow("right in box 3 overdue")
            << std::optional(Placement{3, monday.addDays(-5)}) << true
            << std::optional(Placement{4, monday.addDays(8)});
        QTest::newRow("right in box 4") << std::optional(Placement{4, monday}) << true
                                        << std::optional(Placement{5, monday.addDays(16)});
        QTest::newRow("right in box 5 leaves")
            << std::optional(Placement{5, monday}) << true << none;
        // Answered before its due day, the placement stays exactly as it was.
        QTest::newRow("right before the day: no move")
            << std::optional(Placement{2, monday.addDays(1)}) << true
            << std::optional(Placement{2, monday.addDays(1)});
        // A miss from any box returns the term to box 1, due the next day.
        QTest::newRow("missed in box 4: back to 1")
            << std::optional(Placement{4, monday.addDays(3)}) << false
            << std::optional(Placement{1, monday.addDays(1)});
    }
    void boxes()
    {
        QFETCH(std::optional<Placement>, before);
        QFETCH(bool, right);
        QFETCH(std::optional<Placement>, after);
        QCOMPARE(study::placeAfter(before, right, monday), after);
    }

    void dueText()
    {
        // Zero uses its own sentence, one takes the singular, and larger counts take the plural.
        QCOMPARE(study::dueText(0), QStringLiteral("Nenhum termo para revisar hoje"));
        QCOMPARE(study::dueText(1), QStringLiteral("1 termo para revisar hoje"));
        QCOMPARE(study::dueText(12), QStringLiteral("12 termos para revisar hoje"));
    }

    // A term missed comes back the next day and leaves after five right
    // answers, each on its due day; all of it read again from the file.
    void reviewKeptInTheFile()
    {
        QDate day = monday;
        {
            StudyFile f(path());
            QCOMPARE(f.open(), StudyFile::Opened::Ok);
            // The CSV test shows what startRun takes: the run's time, the term kind, the question
            // count and whether it is a review. The returned id ties each recordAnswer to its run.
            const qint64 run = f.startRun(QDateTime(day, QTime(10, 0)), 3, 10, false);
            QVERIFY(run > 0);
            QVERIFY(
                f.recordAnswer(run, 3, QStringLiteral("Viga"), QStringLiteral("Beam"), false, day));
            QVERIFY(
                f.recordAnswer(run, 3, QStringLiteral("Laje"), QStringLiteral("Slab"), true, day));
            // The missed term is due tomorrow and the right one has left the boxes, so nothing is
            // due on the day itself.
            QCOMPARE(f.dueCount(day), 0);
        }
        // Each pass reopens the file, so every placement is read back from disk. The term climbs
        // from box 1 to box 5 and leaves on the fifth right answer.
        for (int rightAnswers = 0; rightAnswers < 5; ++rightAnswers) {
            StudyFile f(path());
            QCOMPARE(f.open(), StudyFile::Opened::Ok);
            const std::optional<Placement> p = f.placement(3, QStringLiteral("Viga"));
            QVERIFY(p);
            QCOMPARE(p->box, rightAnswers + 1);
            // Not due on the day before its due day, and due exactly on it.
            QCOMPARE(f.dueCount(p->due.addDays(-1)), 0);
            day = p->due;
            QCOMPARE(f.dueCount(day), 1);
            const QList<study::DueTerm> due = f.due(day);
            QCOMPARE(due.size(), 1);
            QCOMPARE(due[0].term, QStringLiteral("Viga"));
            QCOMPARE(due[0].value, QStringLiteral("Beam"));
            QCOMPARE(due[0].kind, 3);
            const qint64 run = f.startRun(QDateTime(day, QTime(8, 0)), 0, 1, true);
            QVERIFY(
                f.recordAnswer(run, 3, QStringLiteral("Viga"), QStringLiteral("Beam"), true, day));
        }
        StudyFile f(path());
        QCOMPARE(f.open(), StudyFile::Opened::Ok);
        // After the fifth right answer the term has no placement and is never due again, even a
        // year later.
        QVERIFY(!f.placement(3, QStringLiteral("Viga")));
        QCOMPARE(f.dueCount(day.addYears(1)), 0);
        // Seven answers in all: two in the first run plus five reviews. The only term ever missed
        // is the one listed as most missed.
        QCOMPARE(f.history().size(), 7);
        QCOMPARE(f.mostMissed().size(), 1);
        QCOMPARE(f.mostMissed()[0].term, QStringLiteral("Viga"));
    }

    // Whatever lies at the study file's name, the file opens: a damaged one
    // is kept aside as it was and a new one starts, and the user is told.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Rows with SQL build a real SQLite database, so the damage is in the contents rather than
        // the bytes.
        QTest::addColumn<QString>("sql"); // run on an empty database instead when set
        QTest::newRow("random bytes") << QByteArray(4096, '\x5a') << QString();
        QTest::newRow("text") << QByteArray("estudo\n") << QString();
        // A valid 16-byte SQLite magic string followed by zeros, making a 100-byte header with no
        // database behind it.
        QTest::newRow("sqlite header only")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0') << QString();
        QTest::newRow("another program's database")
            << QByteArray() << QStringLiteral("PRAGMA application_id = 7; CREATE TABLE t(x);");
        QTest::newRow("a table without a column")
            << QByteArray()
            << QStringLiteral("CREATE TABLE runs (id INTEGER PRIMARY KEY, at TEXT);");
        QTest::newRow("a newer study file")
            << QByteArray() << QStringLiteral("PRAGMA user_version = 9;");
    }
    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sql);
        // The SQL runs on a fresh database at the study path. Its bytes are then read back, so the
        // kept-aside copy can be compared with exactly what was there.
        if (!sql.isEmpty()) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
            bytes = readAll(path());
        } else {
            QVERIFY(writeAll(path(), bytes));
        }
        StudyFile f(path());
        // Opening replaces the damaged file instead of failing. The old bytes move unchanged to
        // the .danificado name beside it.
        QCOMPARE(f.open(), StudyFile::Opened::Replaced);
        QCOMPARE(f.keptAside(), path() + QStringLiteral(".danificado"));
        QCOMPARE(readAll(f.keptAside()), bytes);
        const QString notice = f.takeNotice();
        QVERIFY2(notice.contains(QStringLiteral("danificado")), qPrintable(notice));
        // takeNotice hands over the message once, and a second call returns nothing.
        QVERIFY(f.takeNotice().isEmpty());
        const qint64 run = f.startRun(QDateTime(monday, QTime(9, 0)), 1, 10, false);
        QVERIFY(f.recordAnswer(run, 1, QStringLiteral("Viga"), QStringLiteral("viga.jpg"), false,
                               monday));
        // A second StudyFile opens the new file normally and finds the one answer written after
        // the replacement.
        StudyFile again(path());
        QCOMPARE(again.open(), StudyFile::Opened::Ok);
        QCOMPARE(again.history().size(), 1);
    }

    // A second damaged file does not take the first one's place.
    void keptAsideTwice()
    {
        // The first damaged file is kept aside under .danificado, so the second one must take
        // .danificado-2 and leave the first untouched.
        QVERIFY(writeAll(path(), "um"));
        QCOMPARE(StudyFile(path()).open(), StudyFile::Opened::Replaced);
        QFile::remove(path());
        QVERIFY(writeAll(path(), "dois"));
        StudyFile f(path());
        QCOMPARE(f.open(), StudyFile::Opened::Replaced);
        QCOMPARE(f.keptAside(), path() + QStringLiteral(".danificado-2"));
        QCOMPARE(readAll(path() + QStringLiteral(".danificado")), QByteArray("um"));
        QCOMPARE(readAll(f.keptAside()), QByteArray("dois"));
    }

    // Damaged while open: the answer still goes to a new file.
    void damagedWhileOpen()
    {
        StudyFile f(path());
        QCOMPARE(f.open(), StudyFile::Opened::Ok);
        const qint64 run = f.startRun(QDateTime(monday, QTime(9, 0)), 1, 10, false);
        // The file is overwritten with junk while f still has it open. The answer recorded next
        // must still be kept and show up as due the next day.
        QVERIFY(writeAll(path(), QByteArray(8192, '\x11')));
        QVERIFY(
            f.recordAnswer(run, 1, QStringLiteral("Viga"), QStringLiteral("v.jpg"), false, monday));
        QVERIFY(!f.takeNotice().isEmpty());
        QCOMPARE(f.dueCount(monday.addDays(1)), 1);
    }

    // Nowhere to write: the quiz goes on, answers kept in memory, the user told.
    void nowhereToWrite()
    {
        // A regular file sits where the study file's folder would be, so the study path can never
        // be created.
        QVERIFY(writeAll(dir.filePath(QStringLiteral("arquivo")), "x"));
        StudyFile f(dir.filePath(QStringLiteral("arquivo/estudo.sqlite")));
        // InMemory means answers are kept for this session only. The quiz still works: the run
        // gets an id and the missed term is due tomorrow.
        QCOMPARE(f.open(), StudyFile::Opened::InMemory);
        QVERIFY(!f.takeNotice().isEmpty());
        const qint64 run = f.startRun(QDateTime(monday, QTime(9, 0)), 1, 10, false);
        QVERIFY(run > 0);
        QVERIFY(
            f.recordAnswer(run, 1, QStringLiteral("Viga"), QStringLiteral("v.jpg"), false, monday));
        QCOMPARE(f.dueCount(monday.addDays(1)), 1);
    }

    void folderAtTheName()
    {
        // A folder at the study path is moved aside like any damaged file, and a regular file
        // takes its place.
        QVERIFY(QDir().mkpath(path()));
        StudyFile f(path());
        QCOMPARE(f.open(), StudyFile::Opened::Replaced);
        QVERIFY(QFileInfo(f.keptAside()).isDir());
        QVERIFY(QFileInfo(path()).isFile());
    }

    // The CSV read back gives every answer with its run, in Portuguese.
    void csvReadBack()
    {
        StudyFile f(path());
        QCOMPARE(f.open(), StudyFile::Opened::Ok);
        // The time includes seconds, which the CSV keeps as 09:05:07.
        const qint64 a = f.startRun(QDateTime(monday, QTime(9, 5, 7)), 2, 10, false);
        QVERIFY(f.recordAnswer(a, 2, QStringLiteral("Caixa d'água"), QStringLiteral("x"), true,
                               monday));
        // A comma and quotes inside the term force CSV quoting with doubled quotes. csvFields
        // reads the field back whole.
        QVERIFY(f.recordAnswer(a, 2, QStringLiteral("Viga, \"I\""), QStringLiteral("y"), false,
                               monday));
        const qint64 b = f.startRun(QDateTime(monday.addDays(1), QTime(18, 0)), 0, 1, true);
        QVERIFY(f.recordAnswer(b, 7, QStringLiteral("Viga, \"I\""), QStringLiteral("z"), true,
                               monday.addDays(1)));
        const QByteArray csv =
            study::historyCsv(f.history(), [](int k) { return QStringLiteral("Tipo %1").arg(k); });
        // The CSV starts with a UTF-8 byte order mark (three bytes) and uses CR LF line ends. The
        // test strips the first and splits on the second.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        // SkipEmptyParts drops the empty piece after the final CR LF.
        const QStringList lines =
            QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const QList<QStringList> expected{
            {"Data", "Hora", "Tipo", "Questões", "Revisão", "Termo", "Resultado"},
            {"2026-03-02", "09:05:07", "Tipo 2", "10", "não", "Caixa d'água", "acerto"},
            {"2026-03-02", "09:05:07", "Tipo 2", "10", "não", "Viga, \"I\"", "erro"},
            {"2026-03-03", "18:00:00", "Tipo 7", "1", "sim", "Viga, \"I\"", "acerto"}};
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(csvFields(lines[i]), expected[i]);
    }

    void chartPoints()
    {
        const QRectF plot(10, 20, 300, 100);
        auto run = [](int kind, int answered, int right) {
            return study::RunShare{0, {}, kind, answered, right};
        };
        // Three runs have kind 1, with shares 2/4, 4/4 and 0/5, and one run has kind 2.
        const QList<study::RunShare> all{run(1, 4, 2), run(2, 10, 10), run(1, 4, 4), run(1, 5, 0)};
        const QList<study::RunShare> ones = study::sharesOf(all, 1);
        // The plot spans x 10 to 310 and y 20 to 120. Points are spread evenly across the width:
        // 10, 160, 310. Each share is measured up from the bottom: 0.5 gives 120 - 50 = 70, 1
        // gives 20, and 0 gives 120.
        QCOMPARE(study::chartPoints(ones, plot), (QList<QPointF>{{10, 70}, {160, 20}, {310, 120}}));
        // A single run sits at the horizontal middle, x 160, and its full share puts it at the
        // top.
        QCOMPARE(study::chartPoints(study::sharesOf(all, 2), plot), (QList<QPointF>{{160, 20}}));
        QVERIFY(study::chartPoints(study::sharesOf(all, 3), plot).isEmpty());
    }
};

// No widgets are needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStudy)
#include "test_study.moc"
