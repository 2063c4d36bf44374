// The quiz's random picks answered from memory must only ever give rows that
// SQLite would find eligible for the same request: the right number of them,
// never one twice, and every eligible row now and then.

#include "data/database.h"
#include "data/dataset.h"
#include "lookup/searchindex.h"
#include "platform/scriptedplatform.h"
#include "quizlogic/quizlogic.h"
#include "schema/schema.h"
#include "support/randomdictionary.h"

#include <QSet>
#include <QTest>
#include <algorithm>
#include <map>
#include <sqlite3.h>

namespace {

using lookup::Pick;

// The column a kind's exclusions name.
QString excludedColumn(int kind)
{
    return quiz::columnName(quiz::kind(kind).excluded);
}

Pick correctAnswer(int kind, const QStringList& excluded)
{
    return quiz::correctAnswerPick(kind, excluded);
}

// Every row that the pick may return, by a statement of this test's own:
// the needed columns neither NULL nor empty, the excluded column holding a
// text that is none of the excluded values.
QSet<qint64> eligible(Database& db, const Pick& p)
{
    QStringList conditions;
    for (const schema::EntryColumn c : p.needed)
        conditions.append(QStringLiteral("coalesce(%1, '') <> ''").arg(schema::nameOf(c)));
    QVariantList values;
    if (!p.excluded.isEmpty()) {
        const QString column = schema::nameOf(p.excludedColumn);
        conditions.append(column + QStringLiteral(" IS NOT NULL"));
        for (const QString& v : p.excluded) {
            conditions.append(column + QStringLiteral(" <> ?"));
            values.append(v);
        }
    }
    QString sql = QStringLiteral("SELECT rowid FROM verbetes");
    if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(" AND ");
    Statement st(db.handle(), sql);
    QSet<qint64> rows;
    if (!st.isValid() || !st.bind(values)) qFatal("bad statement %s", qPrintable(sql));
    while (st.step() == SQLITE_ROW)
        rows.insert(st.integer(0));
    return rows;
}

// The rows SQLite finds for the pick's own statement when it may list them all.
QSet<qint64> foundBySqlite(Database& db, Pick p)
{
    p.count = 1000000;
    Statement st(db.handle(), lookup::pickRowidSql(p));
    QSet<qint64> rows;
    if (!st.isValid() || !st.bind(lookup::pickValues(p))) return {-1};
    while (st.step() == SQLITE_ROW)
        rows.insert(st.integer(0));
    return rows;
}

// A small dictionary where the tests can tell right from wrong: terms and
// English texts repeat, differ only in capitals, are empty or NULL; some
// entries have pictures, some a blank or NULL picture name.
void fillEntries(Database& db, int count, quint32 seed)
{
    const QStringList terms = {"Viga",   "viga",  "VIGA",  "Argamassa", "argamassa", "Laje",
                               "d'água", "Telha", "Bloco", "Ç",         "Concreto",  "Tijolo",
                               "Viga ",  "Pilar", "Rufo",  "Calha",     "Sapata",    "Estaca"};
    const QStringList english = {"beam",  "Beam",     "mortar", "slab",   "tile",
                                 "block", "concrete", "brick",  "gutter", "pile"};
    testsupport::DictionaryMix mix;
    mix.entries = count;
    mix.seed = seed;
    mix.term.nullPercent = 6;
    mix.term.emptyPercent = 6;
    mix.term.vocabulary = terms;
    mix.term.digitPercent = 50;
    mix.numberedSlugs = true;
    mix.synonyms = {};
    mix.synonyms.nullPercent = 10;
    mix.synonyms.emptyPercent = 54;
    mix.synonyms.vocabulary = terms;
    mix.synonyms.pairPercent = 100;
    mix.english = {};
    mix.english.nullPercent = 10;
    mix.english.emptyPercent = 40;
    mix.english.vocabulary = english;
    mix.picturePercent = 25;
    mix.pictureNullPercent = 5;
    mix.pictureBlankPercent = 4;
    QString error;
    QVERIFY2(testsupport::writeRandomDictionary(db, mix, &error), qPrintable(error));
}

// Distinct non-NULL values of a column, most frequent first.
QStringList valuesOf(Database& db, const QString& column)
{
    Statement st(db.handle(), QStringLiteral("SELECT %1 FROM verbetes WHERE %1 IS NOT NULL "
                                             "GROUP BY %1 ORDER BY count(*) DESC, %1")
                                  .arg(column));
    QStringList values;
    while (st.step() == SQLITE_ROW)
        values.append(st.text(0));
    return values;
}

} // namespace

Q_DECLARE_METATYPE(lookup::Pick)

class TestQuizEquivalence : public QObject
{
    Q_OBJECT
    platform::ScriptedPlatform scripted;
    Database db;

    const SearchIndex* index()
    {
        const SearchIndex* found = SearchIndex::of(db.handle());
        if (!found) qFatal("no search index");
        return found;
    }

    // Draws the pick many times from the index; each draw must be a possible
    // answer of SQLite, and over all draws every eligible row must turn up.
    void drawAndCompare(const Pick& p)
    {
        QVERIFY(SearchIndex::answers(p));
        const QSet<qint64> allowed = eligible(db, p);
        // SQLite reads the pick's statement the same way.
        QCOMPARE(foundBySqlite(db, p), allowed);
        const int limit = p.count;
        const qsizetype expected = std::min<qsizetype>(limit, allowed.size());
        // About twelve sightings per row: a row never seen means it was never drawn.
        const qsizetype draws = std::max<qsizetype>(20, allowed.size() * 12 / limit);
        QSet<qint64> seen;
        for (qsizetype d = 0; d < draws; ++d) {
            std::vector<qint64> rows;
            QVERIFY2(index()->run(db.handle(), p, &rows), "the index must answer the pick itself");
            QCOMPARE(qsizetype(rows.size()), expected);
            QSet<qint64> once;
            for (qint64 r : rows) {
                QVERIFY2(allowed.contains(r),
                         qPrintable(QStringLiteral("row %1 is not eligible").arg(r)));
                QVERIFY2(!once.contains(r), qPrintable(QStringLiteral("row %1 twice").arg(r)));
                once.insert(r);
            }
            seen.unite(once);
        }
        QCOMPARE(seen.size(), allowed.size());
    }

    void addPicks(bool distractors)
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Pick>("pick");
        for (int kind = 1; kind <= 7; ++kind) {
            const QStringList present = valuesOf(db, excludedColumn(kind));
            const QString common = present.first(); // held by several rows
            const QString absent = QStringLiteral("não existe");
            if (distractors) {
                for (const QString& v : {common, QString(QLatin1String("")), absent}) {
                    QTest::addRow("kind %d, not \"%s\"", kind, qPrintable(v))
                        << kind << quiz::distractorPick(kind, v);
                }
                continue;
            }
            const QList<std::pair<const char*, QStringList>> exclusions = {
                {"none", {}},
                {"one", {common}},
                {"many", present.mid(0, present.size() / 2) + QStringList{"", absent}},
                {"every value", present + QStringList{""}},
            };
            for (const auto& [name, excluded] : exclusions)
                QTest::addRow("kind %d, exclusions: %s", kind, name)
                    << kind << correctAnswer(kind, excluded);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        SearchIndex::seedRandom(20240611);
        QVERIFY(db.openMemory());
        fillEntries(db, 160, 42);
        QVERIFY(index());
    }

    // Requests whose conditions the index keeps nothing for are SQLite's to
    // run; the query still gives eligible rows.
    void requestsLeftToSqlite_data()
    {
        using C = schema::EntryColumn;
        QTest::addColumn<Pick>("pick");
        Pick definitions = correctAnswer(2, {QStringLiteral("Viga")});
        definitions.needed = {C::Significado};
        QTest::newRow("definition needed") << definitions;
        Pick byTheme = quiz::distractorPick(1, QStringLiteral("telhado"));
        byTheme.excludedColumn = C::Tema;
        QTest::newRow("theme excluded") << byTheme;
        Pick many = quiz::distractorPick(3, QStringLiteral("beam"));
        many.count = 10000;
        QTest::newRow("more than the quiz asks") << many;
    }

    void requestsLeftToSqlite()
    {
        QFETCH(Pick, pick);
        QVERIFY(!SearchIndex::answers(pick));
        const QSet<qint64> allowed = eligible(db, pick);
        QVERIFY(!allowed.isEmpty());
        Dataset q(db, QStringLiteral("SQLQuery5"));
        q.setPick(pick);
        QVERIFY(q.open());
        QVERIFY(!q.answeredByIndex());
        QCOMPARE(q.recordCount(), std::min<int>(pick.count, int(allowed.size())));
        const QSet<qint64> found = foundBySqlite(db, pick);
        QCOMPARE(found, allowed);
    }

    void correctAnswers_data() { addPicks(false); }
    void correctAnswers()
    {
        QFETCH(Pick, pick);
        drawAndCompare(pick);
    }

    void distractors_data() { addPicks(true); }
    void distractors()
    {
        QFETCH(Pick, pick);
        drawAndCompare(pick);
    }

    // A question's query reads like SQLite's: the statement's own columns,
    // the row's values, and moving past the last row stays there.
    void datasetReadsTheRows_data() { addPicks(false); }
    void datasetReadsTheRows()
    {
        QFETCH(int, kind);
        QFETCH(Pick, pick);
        const QStringList columns = {QStringLiteral("nome"), quiz::promptColumn(kind)};
        Statement bare(db.handle(), lookup::pickSql(pick));
        QVERIFY(bare.bind(lookup::pickValues(pick)));
        QStringList named;
        for (int c = 0; c < bare.columnCount(); ++c)
            named.append(bare.columnName(c));
        QCOMPARE(named, columns);

        // Every (nome, second column) pair SQLite may give.
        Statement row(db.handle(), QStringLiteral("SELECT nome, %1 FROM verbetes WHERE rowid = ?")
                                       .arg(quiz::promptColumn(kind)));
        QSet<QStringList> pairs;
        for (const qint64 r : eligible(db, pick)) {
            row.reset();
            QVERIFY(row.bind({r}));
            QCOMPARE(row.step(), SQLITE_ROW);
            pairs.insert({row.text(0), row.text(1)});
        }

        for (int d = 0; d < 20; ++d) {
            Dataset q(db, QStringLiteral("SQLQuery5"));
            q.setPick(pick);
            QVERIFY(q.open());
            QCOMPARE(q.fieldNames(), columns);
            QCOMPARE(q.recordCount(), pairs.isEmpty() ? 0 : 1);
            const QStringList read = {q.fieldByName(QStringLiteral("nome")),
                                      q.fieldByName(quiz::promptColumn(kind))};
            if (pairs.isEmpty()) {
                QCOMPARE(read, (QStringList{QString(), QString()}));
                continue;
            }
            QVERIFY2(pairs.contains(read), qPrintable(read.join(QLatin1String(" | "))));
            q.next();
            QCOMPARE(q.currentRow(), 0);
        }
    }

    // A distractor row reads every column as SQLite reads that entry.
    void datasetReadsWholeRows()
    {
        for (int kind = 1; kind <= 7; ++kind) {
            Dataset q(db, QStringLiteral("SQLQuery5"));
            q.setPick(quiz::distractorPick(kind, valuesOf(db, excludedColumn(kind)).first()));
            QVERIFY(q.open());
            QCOMPARE(q.recordCount(), 5);
            for (int r = 0; r < 5; ++r) {
                QVERIFY(q.moveTo(r));
                Statement st(db.handle(),
                             QStringLiteral("SELECT * FROM verbetes WHERE copyright = ?"));
                QVERIFY(st.bind({q.fieldByName(QStringLiteral("copyright"))}));
                QCOMPARE(st.step(), SQLITE_ROW);
                QCOMPARE(q.fieldNames().size(), st.columnCount());
                for (int c = 0; c < st.columnCount(); ++c)
                    QCOMPARE(q.fieldByName(st.columnName(c)), st.text(c));
            }
        }
    }

    // On a handful of eligible rows: each row leads the result about as often
    // as any other (for LIMIT 5: the rows come in a random order), and each
    // is among the rows as often as its share says. The cases where most
    // candidates are excluded, or fewer than five are eligible, take the
    // other road through the index and must be as uniform.
    void uniformOverFewRows_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("five");
        QTest::addColumn<int>("eligibleRows");
        // Forty entries T1..T40, every fourth with a picture; T4 is excluded.
        const QString tenPictures = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
            " INSERT INTO verbetes SELECT 's' || i, 'T' || i, '', '', '', '',"
            " CASE WHEN i % 4 = 0 THEN 'p' || i || '.jpg' ELSE '' END, i FROM n;");
        // A thousand entries with pictures, all named T4 but three.
        const QString threeOfMany = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
            " INSERT INTO verbetes SELECT 's' || i,"
            " CASE WHEN i IN (100, 500, 900) THEN 'T' || i ELSE 'T4' END, '', '', '', '',"
            " 'p.jpg', i FROM n;");
        QTest::newRow("one of nine") << tenPictures << false << 9;
        QTest::newRow("five of nine") << tenPictures << true << 9;
        QTest::newRow("one of three among a thousand") << threeOfMany << false << 3;
        QTest::newRow("three where five are asked") << threeOfMany << true << 3;
    }

    void uniformOverFewRows()
    {
        QFETCH(QString, script);
        QFETCH(bool, five);
        QFETCH(int, eligibleRows);
        Database small;
        QVERIFY(small.openMemory());
        QVERIFY(small.execScript(schema::createTables() + script));
        const SearchIndex* idx = SearchIndex::of(small.handle());
        QVERIFY(idx);
        const Pick p = five ? quiz::distractorPick(1, QStringLiteral("T4"))
                            : correctAnswer(1, {QStringLiteral("T4")});
        const QSet<qint64> allowed = eligible(small, p);
        QCOMPARE(allowed.size(), eligibleRows);
        const int taken = std::min(five ? 5 : 1, eligibleRows);
        std::map<qint64, int> leading, anywhere;
        const int draws = 500 * eligibleRows;
        for (int d = 0; d < draws; ++d) {
            std::vector<qint64> rows;
            QVERIFY(idx->run(small.handle(), p, &rows));
            QCOMPARE(int(rows.size()), taken);
            QVERIFY(allowed.contains(rows[0]));
            ++leading[rows[0]];
            for (qint64 r : rows)
                ++anywhere[r];
        }
        // 500 leads expected for each row; the bounds are seven standard deviations wide.
        QCOMPARE(int(leading.size()), eligibleRows);
        for (const auto& [row, n] : leading)
            QVERIFY2(n > 350 && n < 650,
                     qPrintable(QStringLiteral("row %1 leads %2 times").arg(row).arg(n)));
        const double share = 500.0 * taken;
        for (const auto& [row, n] : anywhere)
            QVERIFY2(n > share * 0.9 - 1 && n < share * 1.1 + 1,
                     qPrintable(QStringLiteral("row %1 drawn %2 times").arg(row).arg(n)));
    }

    // A statement SQLite refuses (here: `""` is no text when the connection
    // reads double quotes only as names) is refused, not answered.
    void refusedStatementsStayRefused()
    {
        Database strict;
        QVERIFY(strict.openMemory());
        fillEntries(strict, 20, 3);
        QVERIFY(SearchIndex::of(strict.handle()));
        QCOMPARE(sqlite3_db_config(strict.handle(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr),
                 SQLITE_OK);
        for (int kind = 1; kind <= 7; ++kind) {
            const Pick p = correctAnswer(kind, {});
            std::vector<qint64> rows;
            QVERIFY(!SearchIndex::of(strict.handle())->run(strict.handle(), p, &rows));
            Dataset q(strict, QStringLiteral("SQLQuery5"));
            q.setPick(p);
            QVERIFY(!q.open());
            QVERIFY(!q.error().isEmpty());
        }
        QCOMPARE(scripted.messageTexts().size(), 7);
    }

    // Where SQLite's answer would differ from a plain comparison of texts, the
    // statement runs in SQLite, and the query still gives an eligible row.
    void leavesToSqlite_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("nome compares as a number") << QStringLiteral(
            "CREATE TABLE verbetes (slug TEXT, nome INTEGER, significado TEXT, sinonimos TEXT,"
            " ingles TEXT, tema TEXT, imagem TEXT, copyright TEXT);");
        QTest::newRow("a column named by \"\"") << QStringLiteral(
            "CREATE TABLE verbetes (slug TEXT, nome TEXT, significado TEXT, sinonimos TEXT,"
            " ingles TEXT, tema TEXT, imagem TEXT, copyright TEXT, \"\" TEXT DEFAULT 'a.jpg');");
        QTest::newRow("a NUL inside a term") << QStringLiteral(
            "CREATE TABLE verbetes (slug TEXT, nome TEXT, significado TEXT, sinonimos TEXT,"
            " ingles TEXT, tema TEXT, imagem TEXT, copyright TEXT);"
            "INSERT INTO verbetes VALUES ('n', CAST(X'41004220' AS TEXT), '', '', '', '', 'n.jpg', "
            "'n');");
    }

    void leavesToSqlite()
    {
        QFETCH(QString, script);
        Database other;
        QVERIFY(other.openMemory());
        QVERIFY(other.execScript(script));
        QVERIFY(other.execScript(QStringLiteral(
            "INSERT INTO verbetes (slug, nome, significado, sinonimos, ingles, tema, imagem,"
            " copyright) VALUES ('a', 'A', '', '', '', '', 'a.jpg', 'a'),"
            " ('b', 'B', '', '', '', '', 'a.jpg', 'b'), ('c', 'C', '', '', '', '', 'a.jpg', "
            "'c');")));
        const SearchIndex* idx = SearchIndex::of(other.handle());
        QVERIFY(idx); // the lookup is still answered from memory
        const Pick p = correctAnswer(1, {QStringLiteral("A"), QStringLiteral("10")});
        std::vector<qint64> rows;
        QVERIFY(!idx->run(other.handle(), p, &rows));
        // SQLite's reading of the pick's own statement is the reference here
        // (where a column is named "", `""` names it).
        QStringList allowed;
        for (qint64 r : foundBySqlite(other, p)) {
            Statement st(other.handle(),
                         QStringLiteral("SELECT nome FROM verbetes WHERE rowid = ?"));
            QVERIFY(st.bind({r}));
            QCOMPARE(st.step(), SQLITE_ROW);
            allowed.append(st.text(0));
        }
        Dataset q(other, QStringLiteral("SQLQuery5"));
        q.setPick(p);
        QVERIFY(q.open());
        QCOMPARE(q.recordCount(), std::min<int>(1, int(allowed.size())));
        if (!allowed.isEmpty()) QVERIFY(allowed.contains(q.fieldByName(QStringLiteral("nome"))));
    }
};

QTEST_GUILESS_MAIN(TestQuizEquivalence)
#include "test_quizequivalence.moc"
