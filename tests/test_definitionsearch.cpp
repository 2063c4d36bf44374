// The search in definitions and the linked terms below the windows: the
// definitions query answered from memory against SQLite running it (as the
// program writes it, and as plain word-by-word conditions), and the rules by
// which a definition's phrases name other entries.

#include "data/database.h"
#include "lookup/fold.h"
#include "lookup/linkmatch.h"
#include "lookup/lookupsql.h"
#include "lookup/resultbuffers.h"
#include "lookup/searchindex.h"
#include "schema/schema.h"
#include "sqlite/statement.h"
#include "support/randomdictionary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <future>
#include <sqlite3.h>

namespace {

// Pieces of words: accents precomposed and combining, capitals, apostrophes
// and hyphens, digits, the LIKE wildcards, characters of three and four bytes.
const QStringList pieces = {"a",  "b",   "viga", "Viga", "VIG", "água", "Agua", "d'",      "d’",
                            "-",  "ção", "ÇÃO",  "ã",    "ê",   "ü",    "º",    "e\u0301", "ﬁ",
                            "fi", "1",   "%",    "_",    "ß",   "€",    "😀",    "telha",   "z"};

// Terms of one or two words and definitions of up to twelve, apart by every
// kind of blank; groups of rows with one slug.
void fillEntries(Database& db, int count, quint32 seed)
{
    testsupport::DictionaryMix mix;
    mix.entries = count;
    mix.seed = seed;
    mix.pieces = pieces;
    mix.blanks = {" ", " ", " ", "  ", ", ", ". ", "\t", "\u00A0"};
    mix.term.nullPercent = 3;
    mix.term.maxWords = 2;
    mix.slugSharedPercent = 5;
    mix.slugNullPercent = 5;
    mix.randomDefinitions = true;
    mix.definition.nullPercent = 3;
    mix.definition.emptyPercent = 3;
    mix.definition.maxWords = 12;
    QString error;
    QVERIFY2(testsupport::writeRandomDictionary(db, mix, &error), qPrintable(error));
}

// (term holds the words, slug) of each row, then its entry number: the order
// is compared by the first, the rows within a group of equal keys as a set.
struct Rows
{
    QList<std::pair<bool, QByteArray>> keys;
    QList<QSet<QString>> groups;
    bool operator==(const Rows&) const = default;
};

Rows grouped(Statement& st)
{
    Rows rows;
    while (st.step() == SQLITE_ROW) {
        const std::pair<bool, QByteArray> key = {st.text(0) == QLatin1String("1"),
                                                 st.isNull(1) ? QByteArray() : st.bytes(1) + '.'};
        if (rows.keys.isEmpty() || rows.keys.last() != key) {
            rows.keys.append(key);
            rows.groups.append(QSet<QString>());
        }
        rows.groups.last().insert(st.text(2));
    }
    return rows;
}

// The same rule as plain conditions, one per typed word.
Rows plainSql(Database& db, const QString& typed)
{
    const QStringList typedWords = textfold::foldedWords(typed);
    QStringList inTerm, inDefinition;
    QVariantList values;
    for (const QString& w : typedWords) {
        inTerm << QStringLiteral("ifnull(instr(obravix_fold_words(nome), ?), 0) > 0");
        values << w;
    }
    for (const QString& w : typedWords) {
        inDefinition << QStringLiteral("ifnull(instr(obravix_fold_words(significado), ?), 0) > 0");
        values << w;
    }
    const QString term = inTerm.join(QStringLiteral(" AND "));
    Statement st(
        db.handle(),
        QStringLiteral("SELECT t, slug, copyright FROM (SELECT (%1) AS t, (%2) AS d, slug, "
                       "copyright FROM verbetes) WHERE t OR d ORDER BY t DESC, slug")
            .arg(term, inDefinition.join(QStringLiteral(" AND "))));
    if (!st.isValid() || !st.bind(values)) return {};
    return grouped(st);
}

// The statement as the program writes it, run by SQLite.
Rows statementInSqlite(Database& db, const lookup::Statement& s)
{
    Statement st(db.handle(),
                 QStringLiteral("SELECT obravix_holds_words(nome, ?1), slug, copyright FROM (") +
                     s.sql() + QLatin1Char(')'));
    if (!st.isValid() || !st.bind(s.values)) return {};
    return grouped(st);
}

// The index's answer, each row read back by its rowid.
Rows fromIndex(Database& db, const lookup::Statement& s)
{
    SearchIndex::Rows rowids;
    const SearchIndex* index = SearchIndex::of(db.handle());
    if (!index || !index->run(db.handle(), s.query, s.values, &rowids)) return {};
    Statement st(db.handle(), QStringLiteral("SELECT obravix_holds_words(nome, ?), slug, "
                                             "copyright FROM verbetes WHERE rowid = ?"));
    Rows rows;
    for (const qint64 rowid : *rowids) {
        st.reset();
        st.bind({s.values.first(), rowid});
        if (st.step() != SQLITE_ROW) return {};
        const std::pair<bool, QByteArray> key = {st.text(0) == QLatin1String("1"),
                                                 st.isNull(1) ? QByteArray() : st.bytes(1) + '.'};
        if (rows.keys.isEmpty() || rows.keys.last() != key) {
            rows.keys.append(key);
            rows.groups.append(QSet<QString>());
        }
        rows.groups.last().insert(st.text(2));
    }
    return rows;
}

} // namespace

class TestDefinitionSearch : public QObject
{
    Q_OBJECT
    Database db;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(db.openMemory());
        fillEntries(db, 3000, 20251216);
        QVERIFY(SearchIndex::prepareDefinitions(db.handle()));
    }

    void definitionsAsSqlite_data()
    {
        QTest::addColumn<QString>("typed");
        // One letter or digit (alone, accented, beside others and beside a
        // word they are part of), pieces of words, several words in any order,
        // accents, capitals, hyphens and apostrophes typed or not, wildcards
        // (plain characters here), words found nowhere.
        for (const char* t : {"a",          "V",
                              "1",          "z",
                              "ß",          "vi",
                              "viga",       "VIGA",
                              "víga",       "iga",
                              "gaag",       "agua",
                              "água",       "dagua",
                              "d'água",     "d’agua",
                              "d-agua",     "ção",
                              "cao",        "e\u0301",
                              "fi",         "ﬁ",
                              "€",          "😀",
                              "%",          "_",
                              "a%",         "viga telha",
                              "telha viga", "viga  telha",
                              "viga,telha", "a b",
                              "viga viga",  "vigatelhavigatelha",
                              "xyz",        "ação d'água 1",
                              " viga ",     "ª",
                              "á",          "Ç",
                              "ü a",        "a z",
                              "v viga",     "telha t"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }

    // The index's rows and order are SQLite's, for the statement as written
    // and for the rule stated as plain conditions.
    void definitionsAsSqlite()
    {
        QFETCH(QString, typed);
        const std::optional<lookup::Statement> s = lookup::definitionsStatement(typed);
        QVERIFY(s);
        const Rows plain = plainSql(db, typed);
        QCOMPARE(statementInSqlite(db, *s), plain);
        QCOMPARE(fromIndex(db, *s), plain);
    }

    // A file's definitions are read on a thread of their own: until then the
    // query finds no rows and says it is not ready; the callback comes once,
    // and the rows are then SQLite's. A connection closed while they are
    // read ends cleanly.
    void definitionsReadOnTheirOwnThread()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("dicionario.data"));
        QVERIFY(QFile(path).open(QIODevice::WriteOnly)); // an empty file, an empty database
        Database file;
        QVERIFY(file.open(path));
        fillEntries(file, 2000, 20261216);
        const SearchIndex* index = SearchIndex::of(file.handle());
        QVERIFY(index);
        QVERIFY(!index->definitionsReady());
        std::atomic<int> calls = 0;
        std::promise<void> told;
        index->whenDefinitionsReady([&] {
            if (++calls == 1) told.set_value();
        });
        const lookup::Statement s = *lookup::definitionsStatement(QStringLiteral("viga telha"));
        SearchIndex::Rows rows;
        QVERIFY(index->run(file.handle(), s.query, s.values, &rows));
        // Read after the answer: not ready then means not ready during it.
        if (!index->definitionsReady()) QVERIFY(rows->empty());
        QCOMPARE(told.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
        QVERIFY(index->definitionsReady());
        QCOMPARE(calls.load(), 1);
        bool atOnce = false;
        index->whenDefinitionsReady([&] { atOnce = true; });
        QVERIFY(atOnce);
        const Rows plain = plainSql(file, s.values.first().toString());
        QVERIFY(!plain.keys.isEmpty());
        QCOMPARE(fromIndex(file, s), plain);

        Database closing;
        QVERIFY(closing.open(path));
        SearchIndex::prepareDefinitionsAhead(closing.handle());
        closing.close();
    }

    // Results are written into arrays the index keeps between them: a result
    // held while others come and go keeps its rows, and each new one holds
    // its own rows only (a dictionary large enough for arrays worth keeping).
    void resultsKeepTheirRowsWhileArraysCirculate()
    {
        Database large;
        QVERIFY(large.openMemory());
        fillEntries(large, 6000, 20261217);
        QVERIFY(SearchIndex::prepareDefinitions(large.handle()));
        const SearchIndex* index = SearchIndex::of(large.handle());
        QVERIFY(index);
        const char* const texts[] = {"a", "viga", "e", "a", "z", "viga telha", "a", "xyz"};
        for (const char* t : texts) {
            const lookup::Statement s = *lookup::definitionsStatement(QString::fromUtf8(t));
            QCOMPARE(fromIndex(large, s), plainSql(large, QString::fromUtf8(t)));
        }
        const lookup::Statement wide = *lookup::definitionsStatement(QStringLiteral("a"));
        SearchIndex::Rows held;
        QVERIFY(index->run(large.handle(), wide.query, wide.values, &held));
        const std::vector<qint64> copy = *held;
        QVERIFY(copy.size() > ResultBuffers::smallRows);
        for (const char* t : texts) {
            const lookup::Statement s = *lookup::definitionsStatement(QString::fromUtf8(t));
            QCOMPARE(fromIndex(large, s), plainSql(large, QString::fromUtf8(t)));
        }
        QCOMPARE(*held, copy);
    }

    // At most the bound of arrays circulate, counting those results hold; the
    // largest are the ones kept, an array handed out is empty, and a result of
    // a few rows does not hold a large array.
    void resultArraysCirculateWithinTheirBound()
    {
        const size_t large = ResultBuffers::smallRows * 4;
        std::shared_ptr<ResultBuffers> buffers = ResultBuffers::make(2);
        buffers->prepare(large);
        buffers->prepare(large / 2); // ready already
        QCOMPARE(buffers->keptCount(), size_t(1));
        std::vector<qint64> first = buffers->take();
        QVERIFY(first.empty());
        QVERIFY(first.capacity() >= large);
        first.assign(large / 2, 3);
        first.back() = 4;
        const qint64* storage = first.data();
        ResultBuffers::Rows one = buffers->share(std::move(first));
        QCOMPARE(one->data(), storage);
        QCOMPARE(one->size(), large / 2);
        QCOMPARE(one->back(), qint64(4));
        QCOMPARE(buffers->keptCount(), size_t(0));

        // Two more out: three, over the bound.
        std::vector<qint64> second = buffers->take();
        QCOMPARE(second.capacity(), size_t(0));
        second.assign(large, 5);
        ResultBuffers::Rows two = buffers->share(std::move(second));
        ResultBuffers::Rows three = buffers->share(std::vector<qint64>(large * 2, 7));
        one.reset(); // not kept: three were out
        QCOMPARE(buffers->keptCount(), size_t(0));
        two.reset();
        three.reset();
        QCOMPARE(buffers->keptCount(), size_t(2));
        std::vector<qint64> largest = buffers->take();
        QVERIFY(largest.empty());
        QVERIFY(largest.capacity() >= large * 2);

        // A few rows written into a kept array: copied, the array kept at once.
        largest.assign({3, 1, 2});
        const ResultBuffers::Rows few = buffers->share(std::move(largest));
        QCOMPARE(*few, std::vector<qint64>({3, 1, 2}));
        QVERIFY(few->capacity() <= ResultBuffers::smallRows);
        QCOMPARE(buffers->keptCount(), size_t(2));
        QVERIFY(buffers->take().capacity() >= large * 2);

        buffers->release();
        QCOMPARE(buffers->keptCount(), size_t(0));
        // A result may outlive the index that made it.
        ResultBuffers::Rows last = buffers->share(std::vector<qint64>(large, 1));
        buffers.reset();
        last.reset();
    }

    void nothingToSearchForMakesNoStatement()
    {
        for (const char* t : {"", " ", "\t ", "-", "'", "’ - ‘"})
            QVERIFY2(!lookup::definitionsStatement(QString::fromUtf8(t)), t);
    }

    void linkedTerms_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("headword");
        // Each link as "linked text>slug".
        QTest::addColumn<QStringList>("links");
        using L = QStringList;
        QTest::newRow("the longest phrase wins")
            << "A viga de concreto apoia a laje."
            << "Pilar" << L{"viga de concreto>viga-de-concreto", "laje>laje"};
        QTest::newRow("shorter phrases where the longer is not a term")
            << "A viga de madeira e o concreto armado."
            << "Pilar" << L{"viga>viga", "concreto armado>concreto-armado"};
        QTest::newRow("whole words only") << "As vigas e a sobreviga; lajes."
                                          << "Pilar" << L{};
        QTest::newRow("never to itself") << "A viga sustenta a viga de concreto."
                                         << "Viga" << L{"viga de concreto>viga-de-concreto"};
        QTest::newRow("itself however written") << "VÍGA, víga e Viga."
                                                << "Viga" << L{};
        QTest::newRow("first occurrence only") << "Laje sobre laje, e outra Laje."
                                               << "Pilar" << L{"Laje>laje"};
        QTest::newRow("accents, case, hyphens and apostrophes ignored")
            << "Ver CAIXA-DAGUA."
            << "Pilar" << L{"CAIXA-DAGUA>caixa-dagua"};
        QTest::newRow("blanks ignored, another apostrophe")
            << "Ver caixa  d’agua."
            << "Pilar" << L{"caixa  d’agua>caixa-dagua"};
        QTest::newRow("punctuation between words counts")
            << "Viga, de concreto."
            << "Pilar" << L{"Viga>viga", "concreto>concreto"};
        QTest::newRow("of equal terms the first in slug order") << "O pilar."
                                                                << "Viga" << L{"pilar>pilar"};
        QTest::newRow("positions in UTF-16 units") << "😀 ção laje"
                                                   << "Pilar" << L{"laje>laje"};
        QTest::newRow("nothing to link") << ""
                                         << "Pilar" << L{};
    }

    void linkedTerms()
    {
        QFETCH(QString, definition);
        QFETCH(QString, headword);
        QFETCH(QStringList, links);
        Database small;
        QVERIFY(small.openMemory());
        QVERIFY(small.execScript(schema::createTables()));
        const QList<std::pair<const char*, const char*>> entries = {
            {"viga", "Viga"},         {"viga-de-concreto", "Viga de concreto"},
            {"concreto", "Concreto"}, {"concreto-armado", "Concreto armado"},
            {"laje", "Laje"},         {"caixa-dagua", "Caixa d'água"},
            {"pilar-2", "Pilar"},     {"pilar", "Pilar"},
        };
        for (const auto& [slug, nome] : entries)
            QVERIFY(
                small.exec(schema::insertEntry(),
                           {QString::fromUtf8(slug), QString::fromUtf8(nome), QString(), QString(),
                            QString(), QStringLiteral("concreto"), QString(), QString()}));
        QStringList found;
        for (const lookup::Link& l : SearchIndex::links(small.handle(), definition, headword)) {
            found << definition.mid(l.start, l.length) + QLatin1Char('>') + l.slug;
            Statement st(small.handle(),
                         QStringLiteral("SELECT slug FROM verbetes WHERE rowid = ?"));
            QVERIFY(st.bind({l.rowid}));
            QCOMPARE(st.step(), SQLITE_ROW);
            QCOMPARE(st.text(0), l.slug);
        }
        QCOMPARE(found, links);
    }
};

QTEST_MAIN(TestDefinitionSearch)
#include "test_definitionsearch.moc"
