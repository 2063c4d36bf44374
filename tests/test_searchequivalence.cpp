// The lookup statements answered from memory must give what SQLite gives for
// the same statement on the same file: the same rows, in the same order (rows
// with equal sort keys in any order), the same current entry and its fields.

#include "data/database.h"
#include "data/dataset.h"
#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "platform/scriptedplatform.h"
#include "schema/schema.h"
#include "support/randomdictionary.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

Q_DECLARE_METATYPE(lookup::Query)

namespace {

// One row as SQLite returned it: the entry's own number (kept in copyright)
// and the sort key of the statement, NULL apart from the empty text.
struct Row
{
    QString id;
    bool keyNull = false;
    QByteArray key;
    QStringList fields;
};

QString orderColumn(const QString& sql)
{
    if (sql.contains(QLatin1String("ORDER BY sinonimos"))) return QStringLiteral("sinonimos");
    if (sql.contains(QLatin1String("ORDER BY ingles"))) return QStringLiteral("ingles");
    return QStringLiteral("slug");
}

QList<Row> runBare(Database& db, const lookup::Statement& s, QStringList* columns)
{
    QList<Row> rows;
    Statement st(db.handle(), s.sql());
    if (!st.isValid() || !st.bind(s.values)) return rows;
    int id = -1, key = -1;
    columns->clear();
    for (int c = 0; c < st.columnCount(); ++c) {
        columns->append(st.columnName(c));
        if (st.columnName(c) == QLatin1String("copyright")) id = c;
        if (st.columnName(c) == orderColumn(s.sql())) key = c;
    }
    while (st.step() == SQLITE_ROW) {
        Row r{st.text(id), st.isNull(key), st.bytes(key), {}};
        for (int c = 0; c < st.columnCount(); ++c)
            r.fields.append(st.text(c));
        rows.append(r);
    }
    return rows;
}

// Pieces of terms: plain and accented letters (small and capital), the two
// wildcards, apostrophes, blanks and a few characters of more than two bytes.
const QStringList pieces = {"a", "b", "c", "viga", "Viga", "VIGA", "ç",    "Ç",    "ção",   "ÇÃO",
                            "á", "Á", "é", "É",    "ã",    "õ",    "ü",    "ñ",    "d'",    "'",
                            "%", "_", "x", "z",    "ab",   "ba",   "água", "Água", "telha", "€",
                            "😀", "ß", "ı", "K",    "k",    "1",    "-"};

// A dictionary with everything that could tell two LIKE implementations or
// two sorts apart: each column now NULL, now empty, now a text; odd slugs,
// themes and picture names; twins with one sort key.
void fillEntries(Database& db, int count, quint32 seed)
{
    testsupport::DictionaryMix mix;
    mix.entries = count;
    mix.seed = seed;
    mix.pieces = pieces;
    mix.term.nullPercent = 2;
    mix.term.maxWords = 2;
    mix.oddBlanksPercent = 8;
    mix.slugAsTermPercent = 4;
    mix.slugEmptyPercent = 3;
    mix.slugNullPercent = 3;
    mix.synonyms = {};
    mix.synonyms.nullPercent = 6;
    mix.synonyms.emptyPercent = 54;
    mix.synonyms.pairPercent = 100;
    mix.english = {};
    mix.english.nullPercent = 4;
    mix.english.emptyPercent = 36;
    mix.english.maxPieces = 2;
    mix.allThemes = true;
    mix.themeNullPercent = 5;
    mix.themeEmptyPercent = 10;
    mix.themeOddPercent = 10;
    mix.picturePercent = 20;
    mix.pictureNullPercent = 3;
    mix.pictureBlankPercent = 3;
    mix.twinPercent = 5;
    QString error;
    QVERIFY2(testsupport::writeRandomDictionary(db, mix, &error), qPrintable(error));
}

// Compares a Dataset opened on the statement with the statement run bare;
// the index answers it, unless it cannot promise SQLite's answer.
void compareWithSqlite(Database& db, const lookup::Statement& s, bool fromIndex = true)
{
    QStringList columns;
    const QList<Row> bare = runBare(db, s, &columns);
    Dataset q(db, QStringLiteral("q"));
    q.setStatement(s);
    QVERIFY(q.open());
    QCOMPARE(q.answeredByIndex(), fromIndex);
    QCOMPARE(q.fieldNames(), columns);
    QCOMPARE(q.recordCount(), int(bare.size()));

    QMap<QString, const Row*> byId;
    for (const Row& r : bare)
        byId.insert(r.id, &r);
    QSet<QString> seen;
    const int idColumn = q.fieldIndex(QStringLiteral("copyright"));
    for (int i = 0; i < q.recordCount(); ++i) {
        const QString id = q.value(i, idColumn);
        const Row* r = byId.value(id);
        QVERIFY2(
            r, qPrintable(QStringLiteral("row %1 (%2) is not in SQLite's result").arg(i).arg(id)));
        QVERIFY2(!seen.contains(id), qPrintable(QStringLiteral("row %1 twice").arg(id)));
        seen.insert(id);
        // Same key at each position: the groups of equal keys hold the same rows.
        QVERIFY2(
            r->keyNull == bare.at(i).keyNull && r->key == bare.at(i).key,
            qPrintable(QStringLiteral("position %1: key \"%2\" where SQLite has \"%3\"")
                           .arg(i)
                           .arg(QString::fromUtf8(r->key), QString::fromUtf8(bare.at(i).key))));
    }
    if (bare.isEmpty()) {
        QCOMPARE(q.currentRow(), -1);
        QCOMPARE(q.fieldByName(QStringLiteral("nome")), QString());
        return;
    }
    // The current entry is the first row, and it reads as SQLite reads it.
    QCOMPARE(q.currentRow(), 0);
    const Row* current = byId.value(q.fieldByName(QStringLiteral("copyright")));
    QVERIFY(current);
    QCOMPARE(current->key, bare.first().key);
    QCOMPARE(current->keyNull, bare.first().keyNull);
    for (int c = 0; c < columns.size(); ++c)
        QCOMPARE(q.fieldByName(columns.at(c)), current->fields.at(c));
}

const QList<std::pair<const char*, lookup::SearchOptions>> optionSets = {
    {"panel hidden", {false, false, false, false}},
    {"panel shown, no option", {true, false, false, false}},
    {"synonyms", {true, true, false, false}},
    {"contains", {true, false, true, false}},
    {"synonyms and contains", {true, true, true, false}},
    {"english", {true, false, false, true}},
    // The panel hidden overrides whatever is ticked.
    {"hidden, english ticked", {false, false, false, true}},
};

const QStringList typedTexts = {
    "", "a", "A", "ab", "AB", "viga", "Viga", "VIGA", "vi", "ç", "Ç", "ção", "ÇÃO", "á", "Á", "é",
    "É", "água", "Água", "d'", "d'água", "'", "''", "%", "%%", "_", "__", "a_a", "_a", "a_", "%a",
    "a%b", "_%_", "é%", "%é", "ã_", "100%", "b ", "b  ", " b", "  ", "\t", "viga ", " viga", "€",
    "😀", "_😀", "ß", "SS", "ı", "I", "k", "K", "-", "z", "zz", "telha viga", "x y",
    // Pieces the trigram lists select, alone and between wildcards.
    "iga", "gavi", "ÇÃOvi", "ção%a", "viga_", "%água%", "elha%ção", "a_água", "😀😀",
    // Pieces of two bytes, which the lists of pairs answer: alone, with a
    // wildcard beside them, two of them, none found, an accented letter's.
    "ga", "Ga", "gA", "ab_", "_ab", "ab%ba", "ç%", "%ç", "ãü", "'a", "a ", "qw", "çÇ",
    // Pieces of two letters once folded but longer as typed, which their
    // pairs narrow: an accented letter beside another letter or beside a
    // wildcard, capitals.
    "ág", "ÁG", "gá", "çã", "éa", "a_ág", "ág%ç", "%Ág_"};

// A table of the given rows (SQL values), each text searched with every
// set of options, the index against SQLite.
void compareOnRows(const char* rows, const QStringList& typed)
{
    Database other;
    QVERIFY(other.openMemory());
    QVERIFY(other.execScript(
        QStringLiteral("CREATE TABLE verbetes (slug TEXT, nome TEXT, significado TEXT, "
                       "sinonimos TEXT, ingles TEXT, tema TEXT, imagem TEXT, copyright TEXT);"
                       "INSERT INTO verbetes VALUES") +
        QString::fromUtf8(rows) + QLatin1Char(';')));
    QVERIFY(SearchIndex::of(other.handle()));
    for (const QString& t : typed)
        for (const auto& [name, options] : optionSets)
            compareWithSqlite(other, lookup::searchStatement(t, options));
}

} // namespace

class TestSearchEquivalence : public QObject
{
    Q_OBJECT
    platform::ScriptedPlatform scripted;
    Database db;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(db.openMemory());
        fillEntries(db, 3000, 20240611);
        QVERIFY(SearchIndex::of(db.handle()));
    }

    // Every lookup statement the program can make, with a few values.
    static QList<lookup::Statement> madeStatements()
    {
        QList<lookup::Statement> made;
        for (const auto& [name, options] : optionSets) {
            made.append(lookup::searchStatement(QStringLiteral("vi"), options));
            made.append(*lookup::foldedSearchStatement(QStringLiteral("vi"), options));
        }
        made.append(lookup::letterStatement(QStringLiteral("V")));
        made.append(*lookup::definitionsStatement(QStringLiteral("viga")));
        for (const QString& item : lookup::themeItems())
            made.append(lookup::themeStatement(item));
        for (lookup::Query q : {lookup::Query::WholeList, lookup::Query::WholeListPlain,
                                lookup::Query::RandomPicture, lookup::Query::RandomPictureDesign})
            made.append({q, {}});
        return made;
    }

    // Every lookup statement the program can make reaches the index by its
    // name; a query no builder makes, or one the index leaves to SQLite,
    // fails here.
    void everyLookupGoesThroughTheIndex()
    {
        const QList<lookup::Statement> made = madeStatements();
        QSet<lookup::Query> reached;
        for (const lookup::Statement& s : made) {
            Dataset q(db, QStringLiteral("q"));
            q.setStatement(s);
            QVERIFY(q.open());
            QVERIFY2(q.answeredByIndex(), qPrintable(s.sql()));
            QCOMPARE(q.sql(), s.sql());
            reached.insert(s.query);
        }
        for (lookup::Query q : lookup::allQueries)
            QVERIFY2(reached.contains(q), qPrintable(lookup::sqlOf(q)));
        // The same text set as plain SQL is SQLite's to run.
        Dataset plain(db, QStringLiteral("plain"));
        plain.setSql(lookup::sqlOf(lookup::Query::WholeList));
        QVERIFY(plain.open());
        QVERIFY(!plain.answeredByIndex());
    }

    // Where SQLite runs a lookup statement, its rowid form lists the rows of
    // the statement itself, in the same order (one row of a random pick).
    void rowidFormsListTheSameRows()
    {
        auto ids = [&](const QString& sql, const lookup::Statement& s, bool byRowid) {
            Statement st(db.handle(), sql);
            Statement entry(db.handle(),
                            QStringLiteral("SELECT copyright FROM verbetes WHERE rowid = ?"));
            QStringList read;
            if (!st.isValid() || !st.bind(s.values)) return QStringList{st.error()};
            const int id = byRowid ? 0 : 7;
            while (st.step() == SQLITE_ROW) {
                if (!byRowid) {
                    read.append(st.text(id));
                    continue;
                }
                entry.reset();
                entry.bind({st.integer(0)});
                entry.step();
                read.append(entry.text(0));
            }
            return read;
        };
        qsizetype listed = 0;
        for (const lookup::Statement& s : madeStatements()) {
            const QStringList whole = ids(lookup::sqlOf(s.query), s, false);
            const QStringList byRowid = ids(lookup::rowidSqlOf(s.query), s, true);
            if (s.query == lookup::Query::RandomPicture ||
                s.query == lookup::Query::RandomPictureDesign) {
                QCOMPARE(byRowid.size(), 1);
                QCOMPARE(whole.size(), 1);
            } else {
                QCOMPARE(byRowid, whole);
            }
            listed += whole.size();
        }
        QVERIFY(listed > 10000);
    }

    // Locating a slug gives the first row holding it, whichever way the list
    // was answered: the whole list, a search result, or SQLite.
    void locateFindsTheFirstRowHoldingTheSlug_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::newRow("empty (NULL and empty slugs)") << QString();
        QTest::newRow("absent") << QStringLiteral("nao-existe#");
        QTest::newRow("capitals differ") << QStringLiteral("VIGA");
        for (int i : {0, 1, 2, 7})
            QTest::addRow("found %d", i) << QString::number(i);
    }

    void locateFindsTheFirstRowHoldingTheSlug()
    {
        QFETCH(QString, slug);
        // "found N": the slug of the Nth entry holding a "v" in the whole list.
        auto slugOf = [](Dataset& q, int n) {
            const int c = q.fieldIndex(QStringLiteral("slug"));
            for (int r = 0; r < q.recordCount(); ++r)
                if (q.value(r, c).contains(QLatin1Char('v')) && n-- == 0) return q.value(r, c);
            return QString();
        };
        Dataset whole(db, QStringLiteral("whole"));
        whole.setStatement({lookup::Query::WholeListPlain, {}});
        QVERIFY(whole.open());
        bool isNumber = false;
        if (const int n = slug.toInt(&isNumber); isNumber) slug = slugOf(whole, n);

        Dataset search(db, QStringLiteral("search"));
        search.setStatement(lookup::searchStatement(QStringLiteral("%v"), {}));
        Dataset bare(db, QStringLiteral("bare"));
        bare.setSql(QStringLiteral("SELECT * FROM verbetes WHERE nome LIKE ? ORDER BY copyright"),
                    {QStringLiteral("%v%")});
        for (Dataset* q : {&whole, &search, &bare}) {
            QVERIFY(q->open());
            QCOMPARE(q->answeredByIndex(), q != &bare);
            const int c = q->fieldIndex(QStringLiteral("slug"));
            int expected = -1;
            for (int r = 0; r < q->recordCount() && expected < 0; ++r)
                if (q->value(r, c) == slug) expected = r;
            q->moveTo(q->recordCount() - 1);
            const int before = q->currentRow();
            QCOMPARE(q->locate(QStringLiteral("slug"), slug), expected >= 0);
            QCOMPARE(q->currentRow(), expected >= 0 ? expected : before);
        }
    }

    void searchBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("options");
        for (const QString& t : typedTexts)
            for (int o = 0; o < optionSets.size(); ++o)
                QTest::addRow("\"%s\", %s", qPrintable(t), optionSets.at(o).first) << t << o;
    }

    void searchBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, options);
        const lookup::Statement s = lookup::searchStatement(typed, optionSets.at(options).second);
        QVERIFY(SearchIndex::answers(s.query, s.values));
        compareWithSqlite(db, s);
    }

    void letters_data()
    {
        QTest::addColumn<QString>("letter");
        for (char c = 'A'; c <= 'Z'; ++c)
            QTest::newRow(QByteArray(1, c).constData()) << QString(QLatin1Char(c));
    }

    void letters()
    {
        QFETCH(QString, letter);
        const lookup::Statement s = lookup::letterStatement(letter);
        QVERIFY(SearchIndex::answers(s.query, s.values));
        compareWithSqlite(db, s);
    }

    void themes_data()
    {
        QTest::addColumn<QString>("item");
        for (const QString& item : lookup::themeItems())
            QTest::newRow(qPrintable(item)) << item;
        // Values the chooser never sends but the table holds.
        QTest::newRow("unknown label") << QStringLiteral("Concreto ");
    }

    void themes()
    {
        QFETCH(QString, item);
        compareWithSqlite(db, lookup::themeStatement(item));
    }

    void themeValuesAsStored_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::newRow("blank after") << QStringLiteral("concreto ");
        QTest::newRow("capital") << QStringLiteral("Concreto");
        QTest::newRow("empty") << QString();
    }

    void themeValuesAsStored()
    {
        QFETCH(QString, tema);
        compareWithSqlite(db, {lookup::Query::Theme, {tema}});
    }

    void wholeLists_data()
    {
        QTest::addColumn<lookup::Query>("query");
        QTest::newRow("start") << lookup::Query::WholeList;
        QTest::newRow("favourites") << lookup::Query::WholeListPlain;
        QTest::newRow("all themes") << lookup::Query::AllThemes;
    }

    void wholeLists()
    {
        QFETCH(lookup::Query, query);
        QVERIFY(SearchIndex::answers(query, {}));
        compareWithSqlite(db, {query, {}});
    }

    void randomPicture_data()
    {
        QTest::addColumn<lookup::Query>("query");
        QTest::newRow("double quotes") << lookup::Query::RandomPicture;
        QTest::newRow("single quotes") << lookup::Query::RandomPictureDesign;
    }

    void randomPicture()
    {
        QFETCH(lookup::Query, query);
        QVERIFY(SearchIndex::answers(query, {}));
        QSet<QString> picked;
        for (int i = 0; i < 40; ++i) {
            Dataset q(db, QStringLiteral("q"));
            q.setStatement({query, {}});
            QVERIFY(q.open());
            QVERIFY(q.answeredByIndex());
            QCOMPARE(q.recordCount(), 1);
            const QString imagem = q.fieldByName(QStringLiteral("imagem"));
            QVERIFY(!imagem.isEmpty());
            picked.insert(q.fieldByName(QStringLiteral("copyright")));
            // SQLite agrees the row has a picture.
            Statement st(db.handle(), QStringLiteral("SELECT count(*) FROM verbetes WHERE "
                                                     "copyright = ? AND imagem <> ''"));
            st.bind({q.fieldByName(QStringLiteral("copyright"))});
            QCOMPARE(st.step(), SQLITE_ROW);
            QCOMPARE(st.integer(0), 1);
        }
        QVERIFY(picked.size() > 20); // a new pick each time
    }

    // Other statements over the entries run in SQLite and read exactly as
    // SQLite gives their rows.
    void otherStatementsReadAsSqlite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("order by nome")
            << QStringLiteral("SELECT * FROM verbetes WHERE tema = ? ORDER BY nome, copyright")
            << QVariantList{QStringLiteral("concreto")};
        QTest::newRow("limit")
            << QStringLiteral("SELECT * FROM verbetes WHERE slug <> ? ORDER BY copyright LIMIT 7")
            << QVariantList{QStringLiteral("a")};
        QTest::newRow("lower case")
            << QStringLiteral("select * from verbetes where ingles like ? order by copyright")
            << QVariantList{QStringLiteral("%k%")};
    }

    void otherStatementsReadAsSqlite()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        Statement st(db.handle(), sql);
        QVERIFY(st.bind(values));
        QList<QStringList> bare;
        while (st.step() == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row.append(st.text(c));
            bare.append(row);
        }
        Dataset q(db, QStringLiteral("q"));
        q.setSql(sql, values);
        QVERIFY(q.open());
        QVERIFY(!q.answeredByIndex());
        QCOMPARE(q.recordCount(), int(bare.size()));
        for (int r = 0; r < q.recordCount(); ++r)
            for (int c = 0; c < q.fieldNames().size(); ++c)
                QCOMPARE(q.value(r, c), bare.at(r).at(c));
    }

    // A column of the file beyond the entries table's own is located by
    // reading the rows, the others in SQLite: the first row holding the
    // value either way, NULL reading as empty.
    void locateInEveryColumnOfTheFile()
    {
        Database other;
        QVERIFY(other.openMemory());
        QVERIFY(other.execScript(
            schema::createTables() +
            QStringLiteral("ALTER TABLE verbetes ADD COLUMN extra TEXT;"
                           "INSERT INTO verbetes VALUES ('a', 'A', '', '', '', '', '', '1', 'x'),"
                           " ('b', 'B', '', '', '', '', '', '2', 'y'),"
                           " ('c', 'C', '', '', '', '', '', '3', 'y'),"
                           " ('d', 'B', '', '', '', '', '', '4', NULL);")));
        Dataset q(other, QStringLiteral("q"));
        q.setStatement({lookup::Query::WholeListPlain, {}});
        QVERIFY(q.open());
        QVERIFY(q.answeredByIndex());
        const QList<std::tuple<const char*, const char*, int>> cases = {
            {"extra", "y", 1}, {"extra", "", 3},      {"extra", "z", -1},
            {"nome", "B", 1},  {"copyright", "3", 2}, {"nome", "b", -1},
        };
        for (const auto& [column, value, row] : cases) {
            q.moveTo(0);
            QCOMPARE(q.locate(QString::fromLatin1(column), QString::fromLatin1(value)), row >= 0);
            QCOMPARE(q.currentRow(), row >= 0 ? row : 0);
        }
    }

    // Locating a slug in a long list finds the first row holding it, exactly.
    void locateInAList()
    {
        Dataset q(db, QStringLiteral("q"));
        q.setStatement({lookup::Query::WholeListPlain, {}});
        QVERIFY(q.open());
        const int last = q.recordCount() - 1;
        const QString slug = q.value(last, q.fieldIndex(QStringLiteral("slug")));
        QVERIFY(q.locate(QStringLiteral("slug"), slug));
        QCOMPARE(q.fieldByName(QStringLiteral("slug")), slug);
        QVERIFY(q.currentRow() <= last);
        QVERIFY(q.currentRow() == 0 ||
                q.value(q.currentRow() - 1, q.fieldIndex(QStringLiteral("slug"))) != slug);
        const int before = q.currentRow();
        QVERIFY(!q.locate(QStringLiteral("slug"), slug.toUpper() + QStringLiteral("#")));
        QCOMPARE(q.currentRow(), before);
    }

    // Texts that agree on their first 7, 14 or 21 bytes, differ only in
    // length, repeat exactly, or differ after a NUL: the order is SQLite's.
    void longSharedBeginnings()
    {
        Database other;
        QVERIFY(other.openMemory());
        QVERIFY(other.execScript(schema::createTables()));
        const QString stem = QStringLiteral("concreto-armado-protendido-");
        QRandomGenerator rng(99);
        Statement insert(other.handle(),
                         QStringLiteral("INSERT INTO verbetes (slug, nome, sinonimos, ingles, "
                                        "copyright) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < 400; ++i) {
            QString text = stem.left(int(rng.bounded(stem.size() + 1)));
            text += QString::number(rng.bounded(30));
            const QVariant withNul = QByteArray(text.toUtf8() + '\0' + char('a' + i % 3));
            insert.reset();
            QVERIFY(insert.bind(
                {text, text, i % 5 ? QVariant(text) : QVariant(), withNul, QString::number(i)}));
            QCOMPARE(insert.step(), SQLITE_DONE);
        }
        QVERIFY(SearchIndex::of(other.handle()));
        compareWithSqlite(other, {lookup::Query::WholeList, {}});
        compareWithSqlite(other, {lookup::Query::Synonyms, {QStringLiteral("%")}});
        compareWithSqlite(other, {lookup::Query::English, {QStringLiteral("%o%")}});
        compareWithSqlite(other, lookup::searchStatement(QStringLiteral("concreto-a"), {}));
    }

    // The index built ahead on its own thread gives SQLite's answer, also when
    // another connection adds an entry while it may be running (before or
    // after its read, as the threads fall: either way the lookups see it).
    // With rowids spread wide the table is read in two halves, each through a
    // connection of its own: joined, they are the table as one read gives it.
    void buildAhead_data()
    {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::addColumn<bool>("spread");
        QTest::newRow("file unchanged") << false << false;
        QTest::newRow("entry added while it may run") << true << false;
        QTest::newRow("read in halves") << false << true;
        QTest::newRow("read in halves, entry added") << true << true;
    }

    void buildAhead()
    {
        QFETCH(bool, changedMeanwhile);
        QFETCH(bool, spread);
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("d.data")).toUtf8();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.constData(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 10000); // the build holds a read lock while it runs
        Database file;
        QVERIFY(file.open(QString::fromUtf8(path)));
        fillEntries(file, 500, 5);
        if (spread) {
            // Themes first met in the upper half, and a theme of its own
            // there, so the halves number them differently.
            QVERIFY(file.exec(QStringLiteral("UPDATE verbetes SET rowid = -rowid")));
            QVERIFY(file.exec(QStringLiteral("UPDATE verbetes SET rowid = -rowid * 97")));
            QVERIFY(file.exec(QStringLiteral(
                "UPDATE verbetes SET tema = 'so no fim' WHERE rowid % 7 = 0 AND rowid > 30000")));
            QVERIFY(file.exec(QStringLiteral(
                "UPDATE verbetes SET tema = NULL WHERE rowid < 25000 AND tema = 'telhado'")));
        }
        SearchIndex::buildAhead(file.handle());
        if (changedMeanwhile)
            QCOMPARE(sqlite3_exec(other,
                                  "INSERT INTO verbetes (slug, nome, copyright) VALUES "
                                  "('aaa-novo', 'Aaa novo', 'novo')",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        SearchIndex::waitForBuild(file.handle());
        compareWithSqlite(file, {lookup::Query::WholeList, {}});
        compareWithSqlite(file, lookup::searchStatement(QStringLiteral("aaa"), {}));
        compareWithSqlite(file, {lookup::Query::Synonyms, {QStringLiteral("%")}});
        compareWithSqlite(file, {lookup::Query::English, {QStringLiteral("%")}});
        for (const QString& tema : {QStringLiteral("so no fim"), QStringLiteral("telhado")})
            compareWithSqlite(file, {lookup::Query::Theme, {tema}});
        for (const QString& item : lookup::themeItems())
            compareWithSqlite(file, lookup::themeStatement(item));
        sqlite3_close(other);
        // The lookup lists are made after the rest: the searches read the
        // same rows before (by reading the arrays whole) as after.
        const SearchIndex* index = SearchIndex::of(file.handle());
        QVERIFY(index);
        for (int round = 0; round < 2; ++round) {
            for (const auto& [name, options] : optionSets)
                for (const QString& typed : {QStringLiteral("vi"), QStringLiteral("viga")}) {
                    compareWithSqlite(file, lookup::searchStatement(typed, options));
                    compareWithSqlite(file, *lookup::foldedSearchStatement(typed, options));
                }
            compareWithSqlite(file, lookup::letterStatement(QStringLiteral("V")));
            index->waitForLists();
            QVERIFY(index->listsReady());
        }
    }

    // The table as a whole changes: the index follows.
    void followsChangesToTheEntries()
    {
        Database other;
        QVERIFY(other.openMemory());
        fillEntries(other, 50, 7);
        const lookup::Statement s = lookup::searchStatement(QStringLiteral("novo"), {});
        compareWithSqlite(other, s);
        QVERIFY(other.exec(QStringLiteral("INSERT INTO verbetes (slug, nome, copyright) VALUES "
                                          "('novo-termo', 'Novo termo', 'n')")));
        compareWithSqlite(other, s);
        Dataset q(other, QStringLiteral("q"));
        q.setStatement(s);
        QVERIFY(q.open());
        QCOMPARE(q.fieldByName(QStringLiteral("nome")), QStringLiteral("Novo termo"));
    }

    // Texts LIKE reads otherwise than as their bytes (a letter's bytes with
    // one more continuation byte, a lead byte alone, an overlong form), and
    // one holding a NUL: found by their short pieces exactly as SQLite does,
    // also where such a term's slug is the one that holds the piece.
    void shortPiecesInTextsReadOtherwise()
    {
        compareOnRows(
            " ('a1', CAST(x'C3A1A1' AS TEXT), '', CAST(x'C3A1A1' AS TEXT),"
            "  CAST(x'C3A1A1' AS TEXT), '', '', '1'),"
            " ('a2', CAST(x'6573C3' AS TEXT), '', CAST(x'C36573' AS TEXT), 'es', '', '', '2'),"
            " ('a3', CAST(x'C1A1' AS TEXT), '', CAST(x'E1' AS TEXT), CAST(x'C1A1' AS TEXT),"
            "  '', '', '3'),"
            " ('a4', 'á', '', 'á, es', 'Es', '', '', '4'),"
            " ('a5', CAST(x'650073' AS TEXT), '', CAST(x'7300C3A1' AS TEXT), '', '', '', '5'),"
            " ('es', 'nada', '', '', CAST(x'C3A1FF' AS TEXT), '', '', '6'),"
            " ('ga-x', CAST(x'C3A1A1' AS TEXT), '', '', '', '', '', '7')",
            {QStringLiteral("á"), QStringLiteral("es"), QStringLiteral("ES"), QStringLiteral("s"),
             QStringLiteral("\uFFFD"), QStringLiteral("e%s"), QStringLiteral("á_"),
             QStringLiteral("ga"), QStringLiteral("ág")});
    }

    // A candidate named by one column's list need not hold that column's
    // condition (the lists are of folded texts: "É sc" reads as "esc" there)
    // and may still hold another's; one-letter searches read the masks alone,
    // so NULL, empty and filled texts must each answer as SQLite says.
    void candidatesHoldingAnotherCondition()
    {
        compareOnRows(" ('b1', 'Escada', '', 'É sc, mesa', 'E', '', '', '1'),"
                      " ('b2', 'É sc', '', 'escova', NULL, '', '', '2'),"
                      " ('b3', 'nada', '', 'É sc', '', '', '', '3'),"
                      " ('escada-b4', 'É sc', '', NULL, 'step', '', '', '4'),"
                      " ('b5', 'e', '', '', 'ÉS', '', '', '5'),"
                      " ('b6', NULL, '', 'E', 'sec', '', '', '6'),"
                      " ('b7', '', '', 'fresco', 'desc', '', '', '7')",
                      {QStringLiteral("esc"), QStringLiteral("ESC"), QStringLiteral("e"),
                       QStringLiteral("E"), QStringLiteral("s"), QStringLiteral("é")});
    }

    // Where memory cannot give SQLite's answer the statements run in SQLite.
    void declinesWhatItCannotPromise_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("collation") << QStringLiteral(
            "CREATE TABLE verbetes (slug TEXT COLLATE NOCASE, nome, significado, sinonimos, ingles,"
            " tema, imagem, copyright);");
        QTest::newRow("numbers") << QStringLiteral(
            "CREATE TABLE verbetes (slug, nome, significado, sinonimos, ingles, tema, imagem,"
            " copyright); INSERT INTO verbetes VALUES (10, 'Dez', '', '', '', '', '', 'n');");
        QTest::newRow("without rowid") << QStringLiteral(
            "CREATE TABLE verbetes (slug TEXT PRIMARY KEY, nome, significado, sinonimos, ingles,"
            " tema, imagem, copyright) WITHOUT ROWID;");
    }

    void declinesWhatItCannotPromise()
    {
        QFETCH(QString, script);
        Database other;
        QVERIFY(other.openMemory());
        QVERIFY(other.execScript(script));
        QVERIFY(other.execScript(QStringLiteral(
            "INSERT INTO verbetes VALUES ('b', 'Bê', '', '', '', 'concreto', 'b.jpg', 'b'),"
            " ('A', 'A', '', '', '', 'concreto', '', 'a'), ('a', 'a', '', '', '', '', '', 'c'),"
            " ('B2', 'b2', '', '', '', '', '', 'd');")));
        QVERIFY(!SearchIndex::of(other.handle()));
        for (const QString& t : {QString(), QStringLiteral("a"), QStringLiteral("B")})
            compareWithSqlite(other, lookup::searchStatement(t, {}), false);
        // The forgiving search too, with the fold function on the connection.
        for (const auto& [name, options] : optionSets)
            compareWithSqlite(other, *lookup::foldedSearchStatement(QStringLiteral("b"), options),
                              false);
        compareWithSqlite(other, lookup::themeStatement(QStringLiteral("Concreto")), false);
    }
};

QTEST_GUILESS_MAIN(TestSearchEquivalence)
#include "test_searchequivalence.moc"
