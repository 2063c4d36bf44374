// The forgiving search below the windows: the folding rule, the edit
// distance of the suggestions, the folded statements answered from memory
// against SQLite running them with obravix_fold, and the suggestions drawn
// from the index.

#include "data/database.h"
#include "data/dataset.h"
#include "lookup/editdistance.h"
#include "lookup/fold.h"
#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "platform/scriptedplatform.h"
#include "schema/schema.h"
#include "support/randomdictionary.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <sqlite3.h>

namespace {

// The rule as written, on the whole text at once; the library folds one
// character at a time, through a table for the Latin ones.
QString foldWhole(const QString& text)
{
    // Drops every combining mark, so once text is decomposed an accent typed precomposed or typed
    // apart leaves the same base letter; e.g. "é" decomposes to "e" plus a mark, and only the "e"
    // is kept.
    auto withoutMarks = [](const QString& s) {
        QString out;
        for (const QChar ch : s)
            if (!ch.isMark()) out.append(ch);
        return out;
    };
    QString s = withoutMarks(text.normalized(QString::NormalizationForm_KD)).toCaseFolded();
    s = withoutMarks(s.normalized(QString::NormalizationForm_KD));
    // The apostrophe-like and hyphen-like characters the rule deletes; the LIKE wildcards and
    // other punctuation are not in the set, as the "wildcards stay" and "other punctuation stays"
    // rows check.
    static const QString separators =
        QStringLiteral("'`\u2018\u2019\u201B\u02BC-\u00AD\u2010\u2011\u2012\u2013\u2014\u2212");
    QString out;
    // Besides the separators, codes 1 to 32 and anything Qt counts as space are dropped; code 0 is
    // not in that range and is kept, which invalidUtf8IsKept also expects of the UTF-8 fold.
    for (const QChar ch : s)
        if (!separators.contains(ch) && !(ch.unicode() >= 1 && ch.unicode() <= 32) && !ch.isSpace())
            out.append(ch);
    return out;
}

// Plain dynamic programming, the reference for the bit-parallel distance.
int referenceDistance(const std::string& p, const std::string& t, EditDistance::Align align)
{
    // d[i][j] is the fewest edits turning the first i pattern characters into the first j text
    // characters, or, for Anywhere, into some stretch of text that ends at j.
    const size_t m = p.size(), n = t.size();
    std::vector<std::vector<int>> d(m + 1, std::vector<int>(n + 1));
    for (size_t j = 0; j <= n; ++j)
        d[0][j] = align == EditDistance::Align::Anywhere ? 0 : int(j);
    for (size_t i = 1; i <= m; ++i) {
        // Matching i pattern characters against no text costs i deletions whatever the alignment.
        d[i][0] = int(i);
        for (size_t j = 1; j <= n; ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (p[i - 1] == t[j - 1] ? 0 : 1)});
    }
    // Whole reads the corner; Prefix and Anywhere take the best over every text end, so the
    // pattern may stop before the text does; e.g. p "ab", t "abc" gives 1 for Whole and 0 for
    // Prefix.
    if (align == EditDistance::Align::Whole) return d[m][n];
    return *std::min_element(d[m].begin(), d[m].end());
}

// Pieces of dictionary texts: accents precomposed and combining, capitals,
// apostrophes and hyphens of every kind, blanks, a ligature, ordinals, the
// LIKE wildcards.
const QStringList pieces = {"a",       "b",       "viga",  "Água", "agua", "d'", "d’",  "dʼ",
                            "-",       "‐",       " ",     "  ",   "ç",    "Ç",  "ção", "ÇÃO",
                            "ã",       "õ",       "ê",     "º",    "ª",    "Ü",  "ﬁ",   "fi",
                            "e\u0301", "u\u0308", "telha", "do",   "%",    "_",  "ß",   "İ",
                            "\u00A0",  "Ⅻ",       "x",     "😀",    "€",    "ü",  "1",   "K"};

// Joins 1 to maxPieces pieces, each drawn independently with repeats allowed, so maxPieces 1
// always gives a single piece.
QString word(QRandomGenerator& rng, int maxPieces)
{
    QString w;
    const int n = 1 + int(rng.bounded(maxPieces));
    for (int i = 0; i < n; ++i)
        w += pieces.at(int(rng.bounded(int(pieces.size()))));
    return w;
}

// Terms of one word, slugs of the term's, the term itself or another word,
// synonyms one or two words; each now NULL, now empty.
void fillEntries(Database& db, int count, quint32 seed)
{
    // The percentages set how often each column comes out NULL, empty, equal to the term or
    // random; the fixed seed is passed through to the generator.
    testsupport::DictionaryMix mix;
    mix.entries = count;
    mix.seed = seed;
    mix.pieces = pieces;
    mix.term.nullPercent = 2;
    mix.term.emptyPercent = 5;
    mix.term.maxPieces = 4;
    mix.slugAsTermPercent = 35;
    mix.slugRandomPercent = 30;
    mix.slugEmptyPercent = 2;
    mix.slugNullPercent = 3;
    // The synonym and English settings start from their defaults, and only the percentages set
    // here differ from them.
    mix.synonyms = {};
    mix.synonyms.nullPercent = 6;
    mix.synonyms.emptyPercent = 3;
    mix.synonyms.pairPercent = 44;
    mix.english = {};
    mix.english.nullPercent = 10;
    mix.english.emptyPercent = 5;
    QString error;
    // On failure QVERIFY2 records it and returns from this helper only; the caller's later checks
    // still run.
    QVERIFY2(testsupport::writeRandomDictionary(db, mix, &error), qPrintable(error));
}

// Every slug made from its term, as the dictionary's own are: the folded slug
// is then the folded term, which the index keeps once for both.
void fillEntriesWithTermSlugs(Database& db, int count, quint32 seed)
{
    // Unlike fillEntries, no NULL or empty percentage is set for terms or slugs; terms here may
    // have up to two words.
    testsupport::DictionaryMix mix;
    mix.entries = count;
    mix.seed = seed;
    mix.pieces = pieces;
    mix.term.maxWords = 2;
    mix.term.maxPieces = 4;
    mix.synonyms = {};
    mix.synonyms.emptyPercent = 30;
    mix.synonyms.pairPercent = 44;
    mix.english = {};
    mix.english.emptyPercent = 30;
    QString error;
    QVERIFY2(testsupport::writeRandomDictionary(db, mix, &error), qPrintable(error));
}

// Picks the sort column from the end of the statement's text; any other ending, an ORDER BY slug
// among them, falls back to slug.
QString orderColumn(const QString& sql)
{
    if (sql.endsWith(QLatin1String("ORDER BY sinonimos"))) return QStringLiteral("sinonimos");
    if (sql.endsWith(QLatin1String("ORDER BY ingles"))) return QStringLiteral("ingles");
    return QStringLiteral("slug");
}

// (sort key, entry number) of each row, in the order given.
using Keyed = QList<std::pair<QByteArray, QString>>;

Keyed rowsOfSqlite(Database& db, const lookup::Statement& s)
{
    Keyed rows;
    Statement st(db.handle(), s.sql());
    // A statement that fails to prepare or bind yields one ("error", message) row, so the later
    // comparison fails and shows the message.
    if (!st.isValid() || !st.bind(s.values)) return {{"error", st.error()}};
    int id = -1, key = -1;
    for (int c = 0; c < st.columnCount(); ++c) {
        if (st.columnName(c) == QLatin1String("copyright")) id = c;
        if (st.columnName(c) == orderColumn(s.sql())) key = c;
    }
    while (st.step() == SQLITE_ROW)
        rows.append({st.isNull(key) ? QByteArray() : st.bytes(key) + '.', st.text(id)});
    return rows;
}

// The index's own answer, read back by rowid.
Keyed rowsOfIndex(Database& db, const lookup::Statement& s)
{
    SearchIndex::Rows rowids;
    const SearchIndex* index = SearchIndex::of(db.handle());
    // With no index, or an index that declines the query, a single ("declined") row makes the
    // comparison fail in plain view.
    if (!index || !index->run(db.handle(), s.query, s.values, &rowids)) return {{"declined", {}}};
    Keyed rows;
    // One prepared lookup serves every rowid and reads the same two columns as rowsOfSqlite, so
    // both lists have the same shape.
    Statement st(db.handle(), QStringLiteral("SELECT ") + orderColumn(s.sql()) +
                                  QStringLiteral(", copyright FROM verbetes WHERE rowid = ?"));
    for (const qint64 rowid : *rowids) {
        // The statement must be reset before it is bound and stepped again for the next rowid.
        st.reset();
        st.bind({rowid});
        // A rowid that has no row ends the list with a marker row naming it.
        if (st.step() != SQLITE_ROW) return {{"no row", QString::number(rowid)}};
        // The same NULL and '.' encoding as rowsOfSqlite, so keys from both sides compare
        // directly.
        rows.append({st.isNull(0) ? QByteArray() : st.bytes(0) + '.', st.text(1)});
    }
    return rows;
}

// The flags fill SearchOptions in field order; the names label the data rows, and the rows carry
// the position in this list; the first flag is set in every set but "default".
const QList<std::pair<const char*, lookup::SearchOptions>> optionSets = {
    {"default", {false, false, false, false}}, {"synonyms", {true, true, false, false}},
    {"contains", {true, false, true, false}},  {"synonyms and contains", {true, true, true, false}},
    {"english", {true, false, false, true}},
};

} // namespace

// Needed so QTest::addColumn can hold a lookup::SuggestFrom.
Q_DECLARE_METATYPE(lookup::SuggestFrom)

class TestFoldedSearch : public QObject
{
    Q_OBJECT
    platform::ScriptedPlatform scripted;
    // 2000 random entries with scattered NULLs and empties, shared by every test; termSlugs holds
    // the dictionary whose slugs are made from their terms.
    Database db;
    Database termSlugs;

private Q_SLOTS:
    void initTestCase()
    {
        // Both databases live in memory and are filled once; each must then have an index, which
        // the comparison tests read.
        QVERIFY(db.openMemory());
        fillEntries(db, 2000, 20251215);
        QVERIFY(SearchIndex::of(db.handle()));
        QVERIFY(termSlugs.openMemory());
        fillEntriesWithTermSlugs(termSlugs, 2000, 20261216);
        QVERIFY(SearchIndex::of(termSlugs.handle()));
    }

    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("cedilla") << "Ç ç"
                                 << "cc";
        QTest::newRow("tildes") << "ã õ Ã Õ"
                                << "aoao";
        QTest::newRow("circumflex") << "ê Ê ô"
                                    << "eeo";
        QTest::newRow("ordinals") << "1º andar, 2ª vez"
                                  << "1oandar,2avez";
        QTest::newRow("capital with diaeresis") << "Ü"
                                                << "u";
        QTest::newRow("ligature") << "ﬁbra"
                                  << "fibra";
        QTest::newRow("combining accent typed apart") << "a\u0301gua"
                                                      << "agua";
        QTest::newRow("two combining marks") << "u\u0308\u0301"
                                             << "u";
        QTest::newRow("apostrophe") << "d'água"
                                    << "dagua";
        QTest::newRow("right single quote") << "d’água"
                                            << "dagua";
        QTest::newRow("left single quote") << "d‘água"
                                           << "dagua";
        QTest::newRow("modifier apostrophe") << "dʼágua"
                                             << "dagua";
        QTest::newRow("blanks") << " Água  do\ttelhado "
                                << "aguadotelhado";
        QTest::newRow("hyphens") << "Agua-do‐telhado"
                                 << "aguadotelhado";
        QTest::newRow("no-break space") << "caixa\u00A0d'água"
                                        << "caixadagua";
        QTest::newRow("soft hyphen") << "telha\u00ADdo"
                                     << "telhado";
        QTest::newRow("capitals beyond ASCII") << "AÇÃO ÉPICA"
                                               << "acaoepica";
        QTest::newRow("dotted capital I") << "İ"
                                          << "i";
        // The capital sharp s folds to the small one, and the small one is kept rather than turned
        // into "ss".
        QTest::newRow("sharp s stays") << "Straße ẞ"
                                       << "straßeß";
        QTest::newRow("roman numeral") << "Ⅻ"
                                       << "xii";
        // This character only becomes letters under compatibility decomposition, and case folding
        // then lowers them.
        QTest::newRow("square unit folds after decomposing") << "㎁"
                                                             << "na";
        QTest::newRow("wildcards stay") << "%g_"
                                        << "%g_";
        QTest::newRow("other punctuation stays") << "Concreto 100% (C-30)."
                                                 << "concreto100%(c30).";
        QTest::newRow("beyond the BMP") << "😀 A"
                                        << "😀a";
        // A text of separators and blanks folds to empty, the case
        // textsFoldingToNothingAreNotSearched relies on.
        QTest::newRow("only separators") << " - ' ’ "
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        // Each row is checked three ways: the QString fold, the UTF-8 fold on the same text's
        // bytes, and foldWhole, so the per-character path and the whole-text rule must agree.
        QCOMPARE(textfold::fold(text), folded);
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(QString::fromStdString(
                     textfold::foldUtf8(std::string_view(utf8.constData(), size_t(utf8.size())))),
                 folded);
        QCOMPARE(foldWhole(text), folded);
    }

    // Character by character gives what the rule gives on the whole text.
    void foldingByCharacterIsTheWholeRule()
    {
        QRandomGenerator rng(7);
        for (int i = 0; i < 3000; ++i) {
            QString s = word(rng, 6);
            // Now and then any character at all of the first plane.
            if (rng.bounded(3) == 0) s += QChar(char16_t(rng.bounded(0xD800)));
            QCOMPARE(textfold::fold(s), foldWhole(s));
        }
    }

    void invalidUtf8IsKept()
    {
        // Bytes that are not valid UTF-8 pass through unchanged while the valid letters around
        // them still fold: "A" becomes "a", and the stray bytes stay as they are.
        QCOMPARE(textfold::foldUtf8("A\xff\xc3(\xed\xa0\x80"),
                 std::string("a\xff\xc3(\xed\xa0\x80"));
        // The explicit length keeps the embedded NUL, and the fold keeps it too, so the result has
        // three bytes.
        QCOMPARE(textfold::foldUtf8(std::string_view("A\0B", 3)), std::string("a\0b", 3));
    }

    void sqlFunction()
    {
        // The fold is callable as a SQL function on db's connection; a NULL argument gives NULL,
        // not an empty string.
        Statement st(db.handle(), QStringLiteral("SELECT obravix_fold(?), obravix_fold(NULL)"));
        QVERIFY(st.isValid());
        QVERIFY(st.bind({QStringLiteral("Caixa d’Água")}));
        QCOMPARE(st.step(), SQLITE_ROW);
        QCOMPARE(st.text(0), QStringLiteral("caixadagua"));
        QVERIFY(st.isNull(1));
    }

    void editDistance()
    {
        QRandomGenerator rng(11);
        // Strings over a three-letter alphabet make matches and near matches common, so the small
        // distances near the limits get exercised.
        auto random = [&](int maxLength) {
            std::string s;
            const int n = int(rng.bounded(maxLength + 1));
            for (int i = 0; i < n; ++i)
                s += "abc"[rng.bounded(3)];
            return s;
        };
        using A = EditDistance::Align;
        for (int i = 0; i < 4000; ++i) {
            const std::string p = random(9), t = random(14);
            const EditDistance d(p);
            for (const A align : {A::Whole, A::Prefix, A::Anywhere})
                for (const int limit : {1, 2}) {
                    // The bit-parallel distance reports anything past the limit as limit + 1, so
                    // the reference is capped the same way; e.g. a reference of 4 with limit 2
                    // expects 3.
                    const int expected = std::min(referenceDistance(p, t, align), limit + 1);
                    QVERIFY2(d.to(t, align, limit) == expected,
                             (p + " / " + t + " align " + std::to_string(int(align))).c_str());
                }
        }
        // The longest pattern held in one word.
        const std::string longer(64, 'a');
        std::string twoOff = longer;
        // The last two positions of a 64-character pattern are changed, and both edits must still
        // count, giving 2 within limit 2.
        twoOff[62] = twoOff[63] = 'b';
        QCOMPARE(EditDistance(longer).to(twoOff, A::Whole, 2), 2);
    }

    // The index answers each folded statement as SQLite does with the fold
    // function: the same rows, in the same order of the statement's column.
    void foldedStatementsAsSqlite_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("slugsOfTerms");
        // 25 texts, 5 option sets and both databases make 250 rows.
        const QStringList typed = {"a",   "A",       "agua",    "ÁGUA", "d agua", "dagua", "da",
                                   "ﬁ",   "fi",      "e\u0301", "ê",    "cao",    "%",     "_",
                                   "a_a", "telhado", "ss",      "ß",    "u",      "ü",     "xii",
                                   "1o",  "😀",       "€",       "i"};
        for (const bool slugsOfTerms : {false, true})
            for (const QString& t : typed)
                for (int o = 0; o < optionSets.size(); ++o)
                    QTest::addRow("\"%s\", %s%s", qPrintable(t), optionSets.at(o).first,
                                  slugsOfTerms ? ", slugs of the terms" : "")
                        << t << o << slugsOfTerms;
    }

    void foldedStatementsAsSqlite()
    {
        QFETCH(QString, typed);
        QFETCH(int, options);
        QFETCH(bool, slugsOfTerms);
        // This local shadows the member db and picks the database the row names.
        Database& db = slugsOfTerms ? termSlugs : this->db;
        const std::optional<lookup::Statement> folded =
            lookup::foldedSearchStatement(typed, optionSets.at(options).second);
        // None of these texts folds to nothing, so a statement must come, and it must be of the
        // forgiving kind the index says it answers.
        QVERIFY(folded);
        const lookup::Statement& s = *folded;
        QVERIFY(lookup::isForgiving(s.query));
        QVERIFY(SearchIndex::answers(s.query, s.values));
        const Keyed sqlite = rowsOfSqlite(db, s);
        Keyed index = rowsOfIndex(db, s);
        // Same key at each position; rows of equal keys may come in any order.
        QCOMPARE(index.size(), sqlite.size());
        // Keys are compared position by position because both sides must order alike; the pairs
        // are then sorted and compared as wholes, since rows that tie may come in either order.
        for (qsizetype i = 0; i < index.size(); ++i)
            QCOMPARE(index.at(i).first, sqlite.at(i).first);
        Keyed a = index, b = sqlite;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        QCOMPARE(a, b);
    }

    // Closest first, then those that start like the typed text, then the
    // column's order; one of each text; each synonym on its own.
    void suggestionsRanking_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<lookup::SuggestFrom>("from");
        QTest::addColumn<QStringList>("suggested");
        using F = lookup::SuggestFrom;
        QTest::newRow("matching start before slug order")
            << "banx" << F::TermsAnywhere << QStringList{"Banco", "Abano"};
        QTest::newRow("from the start only") << "banx" << F::TermStarts << QStringList{"Banco"};
        QTest::newRow("fewer edits before slug order")
            << "barcox" << F::TermStarts << QStringList{"Barco", "Banco"};
        QTest::newRow("two edits are too many below five letters")
            << "bxrx" << F::TermStarts << QStringList{};
        QTest::newRow("one synonym of a list")
            << "barcasa" << F::Synonyms << QStringList{"Barcaça"};
        QTest::newRow("english") << "boar" << F::English << QStringList{"Boat"};
        QTest::newRow("accents and capitals do not count")
            << "ÁBANÓ" << F::TermStarts << QStringList{"Abano", "Banco"};
    }

    void suggestionsRanking()
    {
        QFETCH(QString, typed);
        QFETCH(lookup::SuggestFrom, from);
        QFETCH(QStringList, suggested);
        // A fresh schema with four hand-written rows, two of them sharing the term "Banco", so
        // only one "Banco" may be offered.
        Database small;
        QVERIFY(small.openMemory());
        QVERIFY(small.execScript(schema::createTables()));
        const QList<QStringList> rows = {
            {"abano", "Abano", "", ""},
            {"banco", "Banco", "", "Bench"},
            {"banco-2", "Banco", "", "Bank"},
            {"barco", "Barco", "Canoa, Barcaça", "Boat"},
        };
        for (const QStringList& r : rows)
            QVERIFY(small.exec(QStringLiteral("INSERT INTO verbetes (slug, nome, significado, "
                                              "sinonimos, ingles, tema, imagem, copyright) "
                                              "VALUES (?, ?, '', ?, ?, '', '', '')"),
                               {r[0], r[1], r[2], r[3]}));
        QCOMPARE(SearchIndex::suggestions(small.handle(), typed, from), suggested);
    }

    // The suggestions drawn from the candidates the indexes name are those
    // of a pass over the whole column, for typed texts near the
    // dictionary's (one or two edits away) and far from them, short and long,
    // with few suggestions asked and many.
    void suggestionsFromCandidatesAsFromTheWholeColumn()
    {
        const SearchIndex* index = SearchIndex::of(db.handle());
        QVERIFY(index);
        QRandomGenerator rng(7);
        QStringList typed;
        for (int i = 0; i < 300; ++i) {
            // Words grow from 1 to 5 pieces as i cycles, and edits alternate between one and two.
            QString t = word(rng, 1 + i % 5);
            // One or two edits: a letter changed, dropped or added.
            for (int e = 0; e < 1 + i % 2 && !t.isEmpty(); ++e) {
                const int at = int(rng.bounded(int(t.size())));
                const QChar letter(char16_t('a' + rng.bounded(26)));
                switch (rng.bounded(3)) {
                case 0:
                    t[at] = letter;
                    break;
                case 1:
                    t.remove(at, 1);
                    break;
                default:
                    t.insert(at, letter);
                }
            }
            typed.append(t);
        }
        // Hand-picked texts: joined terms with a stray letter, a text far from every entry, and
        // texts of one and two letters.
        typed << "telhavigx"
              << "aguaxtelha"
              << "vigatelhaagua"
              << "qqqqqqqqqq"
              << "v"
              << "vi";
        using F = lookup::SuggestFrom;
        for (const QString& t : std::as_const(typed))
            for (const F from : {F::TermStarts, F::TermsAnywhere, F::Synonyms, F::English})
                for (const int max : {5, 40})
                    QVERIFY2(index->suggest(t, from, max) == index->suggestByScan(t, from, max),
                             qPrintable(QStringLiteral("\"%1\", source %2, %3 asked")
                                            .arg(t)
                                            .arg(int(from))
                                            .arg(max)));
    }

    void textsFoldingToNothingAreNotSearched_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char* t : {"", " ", "-", "'", "’ - ‘"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }

    void textsFoldingToNothingAreNotSearched()
    {
        QFETCH(QString, typed);
        for (const auto& [name, options] : optionSets)
            QVERIFY(!lookup::foldedSearchStatement(typed, options));
        QCOMPARE(SearchIndex::suggestions(db.handle(), typed, lookup::SuggestFrom::TermStarts),
                 QStringList());
    }
};

QTEST_MAIN(TestFoldedSearch)
#include "test_foldedsearch.moc"
