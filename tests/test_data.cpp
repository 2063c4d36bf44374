/*
 * Tests the data layer: a Database over SQLite, Dataset cursors with their dataChanged signal and
 * a one-column list model, the dictionary writer, the favourites backup line codec, and picks
 * through Dictionary. The same executable also runs as a child process: main looks for "--child",
 * and childMain then changes the favourites and ends with std::_Exit, so the parent can check that
 * the change is already in the file with nothing closed. The ScriptedPlatform member collects
 * platform events, so tests clear them before a failing call and then count the messages. Tests
 * that open a Dictionary first write the installation path into the SettingsStore under "path".
 */
#include "data/database.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "data/favorites.h"
#include "data/favoritesbackup.h"
#include "platform/scriptedplatform.h"
#include "schema/schema.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <sqlite3.h>

using favoritesbackup::Favorite;
// Registers Favorite with the meta-type system, so it can be a QTest data column
// (addColumn<Favorite>) and be read back with QFETCH.
Q_DECLARE_METATYPE(Favorite)

namespace {

// Child mode: change the favourites through the data module and end the
// process at once, without closing anything.
int childMain(const QString& action, const QString& installPath)
{
    // The child keeps its own ScriptedPlatform for its whole run, as the test object does in the
    // parent.
    platform::ScriptedPlatform scripted;
    SettingsStore store;
    // The installation path from the parent is stored under "path", and the store is closed before
    // Dictionary::open reads it. picksComeAsEntries uses the same order.
    store.openWrite();
    store.writeText(QStringLiteral("path"), installPath);
    store.close();
    Dictionary dm;
    // Distinct exit codes (3 when the dictionary fails to open, 4 when the change fails) tell the
    // failures apart. The parent accepts only 0.
    if (dm.open() != Dictionary::CreateResult::Ok) return 3;
    bool ok = false;
    if (action == QLatin1String("add"))
        ok = dm.favorites().add(
            {QStringLiteral("Viga"), QStringLiteral("viga"), QStringLiteral("Peça")});
    else if (action == QLatin1String("delete"))
        ok = dm.favorites().remove(QStringLiteral("Telha"));
    else
        ok = dm.favorites().clear();
    if (!ok) return 4;
    // std::_Exit skips destructors, atexit handlers and stream flushing, so the Dictionary and its
    // database are never closed. Whatever the parent reads afterwards was durable when the call
    // returned.
    std::_Exit(0);
}

} // namespace

class TestData : public QObject
{
    Q_OBJECT
    platform::ScriptedPlatform scripted;

    // Gives an in-memory database with table t holding three rows in slug order: a/A, b/B, c/C.
    static void fill(Database& db)
    {
        QVERIFY(db.openMemory());
        QVERIFY(
            db.execScript(QStringLiteral("CREATE TABLE t (slug TEXT, nome TEXT);"
                                         "INSERT INTO t VALUES ('a','A'),('b','B'),('c','C');")));
    }

private Q_SLOTS:
    void doubleQuotedEmptyTextIsALiteral()
    {
        Database db;
        fill(db);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO t VALUES ('', 'vazio')")));
        Dataset q(db, QStringLiteral("q"));
        // SQLite reads "" as the empty string literal here, because no column has that name. Of
        // the four rows, only the empty slug fails the test, which leaves 3.
        q.setSql(QStringLiteral("SELECT * FROM t WHERE slug <> \"\" ORDER BY slug"));
        QVERIFY(q.open());
        QCOMPARE(q.recordCount(), 3);
    }

    // Values come back as bound: their type, and their bytes without a copy
    // (no text for NULL, an empty one for the empty text).
    void statementReadsValuesAsBound_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("noText");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QVariant(QStringLiteral("betão")) << SQLITE_TEXT << false
                              << QByteArray("bet\xc3\xa3o");
        // Empty text still has a non-null data pointer, only size 0. That is why noText is false
        // while the bytes are empty.
        QTest::newRow("empty text")
            << QVariant(QStringLiteral("")) << SQLITE_TEXT << false << QByteArray();
        // Bytes bound as a QByteArray that are not valid UTF-8 are still typed TEXT and come back
        // byte for byte.
        QTest::newRow("bytes not UTF-8 stay as they are")
            << QVariant(QByteArray("\xff\xc3 a")) << SQLITE_TEXT << false
            << QByteArray("\xff\xc3 a");
        // NULL is the only row whose view has a null data pointer.
        QTest::newRow("NULL") << QVariant() << SQLITE_NULL << true << QByteArray();
        // An integer read through textView gives its decimal text, here "42".
        QTest::newRow("integer") << QVariant(42) << SQLITE_INTEGER << false << QByteArray("42");
    }

    void statementReadsValuesAsBound()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(bool, noText);
        QFETCH(QByteArray, bytes);
        Database db;
        QVERIFY(db.openMemory());
        Statement st(db.handle(), QStringLiteral("SELECT ?"));
        QCOMPARE(st.parameterCount(), 1);
        QVERIFY(st.bind({value}));
        QCOMPARE(st.step(), SQLITE_ROW);
        QCOMPARE(st.type(0), type);
        const std::string_view view = st.textView(0);
        // NULL and empty text both have size 0, so only the pointer being null tells them apart.
        QCOMPARE(view.data() == nullptr, noText);
        QCOMPARE(QByteArray(view.data(), qsizetype(view.size())), bytes);
    }

    void boundValuesNeverBecomeSql()
    {
        Database db;
        fill(db);
        Dataset q(db, QStringLiteral("q"));
        // The quote, semicolon and comment are bound as a LIKE pattern, not spliced into the SQL.
        // No name matches it, so the result has 0 rows.
        q.setSql(QStringLiteral("SELECT * FROM t WHERE nome LIKE ? ORDER BY slug"),
                 {QStringLiteral("x' OR 1=1; DROP TABLE t; --")});
        QVERIFY(q.open());
        QCOMPARE(q.recordCount(), 0);
        // Table t still exists afterwards, so the text never ran as a DROP.
        QVERIFY(db.exec(QStringLiteral("SELECT count(*) FROM t")));
    }

    void walkingRowsAndSignals()
    {
        Database db;
        fill(db);
        Dataset q(db, QStringLiteral("q"));
        QSignalSpy changed(&q, &Dataset::dataChanged);
        q.setSql(QStringLiteral("SELECT * FROM t ORDER BY slug"));
        QVERIFY(q.open());
        // Opening emits dataChanged once. A second open on an open dataset emits nothing.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("nome")), QStringLiteral("A"));
        q.open(); // already open: nothing happens
        QCOMPARE(changed.count(), 1);
        // Moving prior from row 0, like next from the last row, leaves the row unchanged and emits
        // nothing.
        q.prior(); // at the first row
        QCOMPARE(changed.count(), 1);
        q.next();
        q.next();
        QCOMPARE(q.fieldByName(QStringLiteral("slug")), QStringLiteral("c"));
        // Each of the two successful next calls adds one signal: 1 + 2 = 3.
        QCOMPARE(changed.count(), 3);
        q.next(); // at the last row
        QCOMPARE(changed.count(), 3);
        // eof is true once next has been tried at the last row, even though the row did not
        // change.
        QVERIFY(q.eof());
        QVERIFY(q.locate(QStringLiteral("slug"), QStringLiteral("b")));
        QCOMPARE(q.currentRow(), 1);
        QCOMPARE(changed.count(), 4);
        // locate compares exactly: "B" does not match slug "b". A failed locate keeps the row and
        // emits nothing.
        QVERIFY(!q.locate(QStringLiteral("slug"), QStringLiteral("B"))); // exact match only
        QCOMPARE(q.currentRow(), 1);
        QCOMPARE(changed.count(), 4);
        q.close();
        // close emits nothing, and fieldByName afterwards gives a null QString.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(q.fieldByName(QStringLiteral("slug")), QString());
    }

    void emptyResultStillSignalsAndReadsEmpty()
    {
        Database db;
        fill(db);
        Dataset q(db, QStringLiteral("q"));
        QSignalSpy changed(&q, &Dataset::dataChanged);
        q.setSql(QStringLiteral("SELECT * FROM t WHERE slug = 'z'"));
        QVERIFY(q.open());
        // Even an empty result signals once on open, and currentRow is -1 with no rows.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(q.recordCount(), 0);
        QCOMPARE(q.currentRow(), -1);
        QCOMPARE(q.fieldByName(QStringLiteral("nome")), QString());
        q.next();
        q.prior();
        q.first();
        // With no rows, next, prior and first emit nothing.
        QCOMPARE(changed.count(), 1);
    }

    void failingStatementIsReported()
    {
        Database db;
        fill(db);
        Dataset q(db, QStringLiteral("q"));
        q.setSql(QStringLiteral("SELECT * FROM nada"));
        // Earlier events are cleared, so exactly one Message event must come from this failed
        // open.
        scripted.events.clear();
        QVERIFY(!q.open());
        QVERIFY(!q.isOpen());
        QCOMPARE(scripted.eventsOf(platform::ScriptedPlatform::Kind::Message).size(), 1);
    }

    void listModelFollowsBothWays()
    {
        Database db;
        fill(db);
        Dataset q(db, QStringLiteral("q"));
        DatasetColumnModel model(&q, QStringLiteral("nome"));
        q.setSql(QStringLiteral("SELECT * FROM t ORDER BY slug"));
        q.open();
        QCOMPARE(model.rowCount(), 3);
        // The model's current index follows the dataset's row, and the next block checks the other
        // way round.
        QCOMPARE(model.selectionModel()->currentIndex().row(), 0);
        q.next();
        QCOMPARE(model.selectionModel()->currentIndex().row(), 1);
        model.selectionModel()->setCurrentIndex(model.index(2),
                                                QItemSelectionModel::ClearAndSelect);
        // Setting the current index in the selection model moves the dataset to row 2.
        QCOMPARE(q.currentRow(), 2);
        model.setField(QStringLiteral("slug"));
        // setField switches the shown column to slug without reopening.
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("a"));
        q.close();
        // Closing the dataset empties the model.
        QCOMPARE(model.rowCount(), 0);
    }

    // The dictionary writer makes the tables as shipped, with every row and
    // value as given, whether the journal is kept or not.
    void dictionaryWriter_data()
    {
        QTest::addColumn<bool>("journalOff");
        QTest::newRow("journal kept") << false;
        QTest::newRow("journal off") << true;
    }

    void dictionaryWriter()
    {
        QFETCH(bool, journalOff);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("d.data"));
        const QList<dictionary::Entry> entries = sampleEntries();
        const dictionary::Favorite telha{"Telha", "telha", "Peça que cobre o telhado."};
        const dictionary::Favorite andaime{"Andaime", "andaime", "Estrutura."};
        dictionary::Writer writer;
        // Creates the file with version 7, and with the journal kept or off depending on the data
        // row.
        QVERIFY(writer.create(file, 7,
                              journalOff ? dictionary::Writer::Journal::Off
                                         : dictionary::Writer::Journal::Kept));
        for (const dictionary::Entry& e : entries)
            QVERIFY(writer.add(e));
        QVERIFY(writer.add(telha));
        QVERIFY(writer.add(andaime));
        // The writer's error text is shown if finish fails.
        QVERIFY2(writer.finish(), qPrintable(writer.error()));

        Database db;
        QVERIFY(db.open(file));
        // Joins every schema statement, each ending with ';'. With newlines removed, this must
        // equal schema::createTables() exactly.
        Statement tables(db.handle(),
                         QStringLiteral("SELECT group_concat(sql || ';', '') FROM sqlite_master"));
        QCOMPARE(tables.step(), SQLITE_ROW);
        QCOMPARE(tables.text(0).remove(QLatin1Char('\n')), schema::createTables());
        Statement rows(db.handle(), QStringLiteral("SELECT * FROM verbetes ORDER BY rowid"));
        for (const dictionary::Entry& e : entries) {
            QCOMPARE(rows.step(), SQLITE_ROW);
            const QStringList got{rows.text(0), rows.text(1), rows.text(2), rows.text(3),
                                  rows.text(4), rows.text(5), rows.text(6), rows.text(7)};
            QCOMPARE(got, (QStringList{e.slug, e.nome, e.significado, e.sinonimos, e.ingles, e.tema,
                                       e.imagem, e.copyright}));
            // Column 3 (sinonimos) must be TEXT on every row, even where it is empty.
            QCOMPARE(rows.type(3), SQLITE_TEXT); // empty texts, never NULL
        }
        QCOMPARE(rows.step(), SQLITE_DONE);
        Statement version(db.handle(), QStringLiteral("SELECT value FROM config"));
        QCOMPARE(version.step(), SQLITE_ROW);
        // The version is stored as the text "7" in a config table holding one row.
        QCOMPARE(version.text(0), QStringLiteral("7"));
        QCOMPARE(version.step(), SQLITE_DONE);
        db.close();
        const QList<dictionary::Favorite> favorites = dictionary::favorites(file);
        QCOMPARE(favorites.size(), 2);
        // Andaime comes first although it was added second, so dictionary::favorites does not
        // return insertion order.
        QCOMPARE(favorites[0].slug, andaime.slug);
        QCOMPARE(favorites[1].nome, telha.nome);
        QCOMPARE(favorites[1].significado, telha.significado);
    }

    void backupRoundTrip()
    {
        const QList<Favorite> favs = {
            {QStringLiteral("Caixa d'água"), QStringLiteral("caixa-dagua"),
             QStringLiteral("Diz-se \"reservatório\".\r\nSegunda linha; com ponto e vírgula")},
            {QStringLiteral("Açaí \"x\""), QStringLiteral("acai"), QString()},
        };
        QByteArray file;
        for (const Favorite& f : favs)
            file += favoritesbackup::line(f);
        QVERIFY(file.startsWith("INSERT OR IGNORE INTO favoritos VALUES (\"Caixa d'água\", "));
        // A null definition is written as "", so the file ends with "");\r\n.
        QVERIFY(file.endsWith("\"\");\r\n"));
        const auto parsed = favoritesbackup::parse(file);
        QCOMPARE(parsed.skipped, 0);
        // The parsed list must equal the originals, with the null QString read back as equal.
        QCOMPARE(parsed.favorites, favs);
    }

    // Pinned to literal lines, not to the codec itself: the writer's exact
    // bytes, and the same bytes written by hand read back exactly.
    void backupLinesInTheirDocumentedForm_data()
    {
        QTest::addColumn<Favorite>("favorite");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << Favorite{"Viga", "viga", "Peça estrutural"}
                               << QByteArray("INSERT OR IGNORE INTO favoritos VALUES (\"Viga\", "
                                             "\"viga\", \"Peça estrutural\");\r\n");
        // An embedded double quote is written doubled, as SQL quoting does. The apostrophe is left
        // as it is.
        QTest::newRow("quotes doubled")
            << Favorite{"Caixa \"d'água\"", "caixa", "Diz-se \"caixa\"."}
            << QByteArray("INSERT OR IGNORE INTO favoritos VALUES (\"Caixa \"\"d'água\"\"\", "
                          "\"caixa\", \"Diz-se \"\"caixa\"\".\");\r\n");
        QTest::newRow("backslash kept as it is")
            << Favorite{"a\\b", "a-b", "\\\"fim"}
            << QByteArray("INSERT OR IGNORE INTO favoritos VALUES (\"a\\b\", \"a-b\", "
                          "\"\\\"\"fim\");\r\n");
        QTest::newRow("empty definition")
            << Favorite{"Telha", "telha", ""}
            << QByteArray(
                   "INSERT OR IGNORE INTO favoritos VALUES (\"Telha\", \"telha\", \"\");\r\n");
        // CRLF inside a value stays raw inside the quotes, so a statement can span physical lines.
        QTest::newRow("line break inside a value")
            << Favorite{"Laje", "laje", "Placa.\r\nSegunda linha"}
            << QByteArray("INSERT OR IGNORE INTO favoritos VALUES (\"Laje\", \"laje\", "
                          "\"Placa.\r\nSegunda linha\");\r\n");
    }
    void backupLinesInTheirDocumentedForm()
    {
        QFETCH(Favorite, favorite);
        QFETCH(QByteArray, line);
        QCOMPARE(favoritesbackup::line(favorite), line);
        // Two identical lines give two favourites. parse does not drop duplicates, even though the
        // statement says OR IGNORE.
        const auto parsed = favoritesbackup::parse(line + line);
        QCOMPARE(parsed.skipped, 0);
        QCOMPARE(parsed.favorites, QList<Favorite>({favorite, favorite}));
    }

    void backupReaderSkipsEverythingElse_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("skipped");
        const QByteArray good = favoritesbackup::line({"Viga", "viga", "Peça"});
        // A foreign statement is skipped and counted, and the valid line after it is still kept.
        QTest::newRow("drop") << QByteArray("DROP TABLE verbetes;\r\n") + good << 1 << 1;
        QTest::newRow("attach") << QByteArray("ATTACH DATABASE 'x' AS y;\r\n") << 0 << 1;
        // A line that begins like a valid insert but chains another statement is skipped whole.
        QTest::newRow("chained") << QByteArray("INSERT OR IGNORE INTO favoritos VALUES (\"a\", "
                                               "\"b\", \"c\"); DELETE FROM verbetes;\r\n")
                                 << 0 << 1;
        // Only double-quoted values are accepted, and a statement cut off at the end of the data
        // is skipped.
        QTest::newRow("single quotes")
            << QByteArray("INSERT OR IGNORE INTO favoritos VALUES ('a', 'b', 'c');\r\n") << 0 << 1;
        QTest::newRow("unterminated")
            << QByteArray("INSERT OR IGNORE INTO favoritos VALUES (\"a\", \"b") << 0 << 1;
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        // Blank lines, whether CRLF or LF, count neither as kept nor as skipped.
        QTest::newRow("blank lines") << QByteArray("\r\n\r\n") + good + "\n\n" << 1 << 0;
    }

    void backupReaderSkipsEverythingElse()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, kept);
        QFETCH(int, skipped);
        const auto parsed = favoritesbackup::parse(file);
        QCOMPARE(parsed.favorites.size(), kept);
        QCOMPARE(parsed.skipped, skipped);
    }

    // Far larger than the reader's buffer, so that statements cross its refills
    // after it has begun to drop what it has read.
    void backupReaderReadsLongFilesWhole()
    {
        QList<Favorite> favs;
        QByteArray file;
        for (int i = 0; i < 5000; ++i) {
            // 5000 lines with definitions of 0 to 96 'x' characters (i % 97), so lines vary in
            // length.
            favs.append({QStringLiteral("Termo %1").arg(i), QStringLiteral("termo-%1").arg(i),
                         QString(i % 97, QLatin1Char('x'))});
            file += favoritesbackup::line(favs.last());
        }
        // Checks that the data exceeds 4 × 64 KiB before parsing.
        QVERIFY(file.size() > 4 * 64 * 1024);
        const auto parsed = favoritesbackup::parse(file);
        QCOMPARE(parsed.skipped, 0);
        QCOMPARE(parsed.favorites, favs);
    }

    void backupReaderSurvivesRandomBytes()
    {
        // A fixed seed makes the 300 random cases the same on every run.
        QRandomGenerator rng(42);
        for (int i = 0; i < 300; ++i) {
            QByteArray bytes(int(rng.bounded(400)), '\0');
            for (auto& b : bytes)
                b = char(rng.bounded(256));
            // Every third case starts with the first 0 to 59 bytes of a valid line, so partial
            // statements meet random bytes.
            if (i % 3 == 0) // mutate a valid line too
                bytes =
                    favoritesbackup::line({"a\"b", "c", "d"}).left(int(rng.bounded(60))) + bytes;
            const auto parsed = favoritesbackup::parse(bytes);
            // The only check is that parse returns, with at most one favourite per line: the count
            // of '\n' plus 1.
            QVERIFY(parsed.favorites.size() <= bytes.count('\n') + 1);
        }
    }

    // The quiz's picks come as entries holding the columns the pick read,
    // whichever engine answered; a failing statement gives nothing, told.
    void picksComeAsEntries()
    {
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries()));
        SettingsStore store;
        QVERIFY(store.openWrite());
        store.writeText(QStringLiteral("path"), inst.path());
        store.close();
        Dictionary dictionary;
        QCOMPARE(dictionary.open(), Dictionary::CreateResult::Ok);

        lookup::Pick beside;
        beside.beside = schema::EntryColumn::Ingles;
        beside.needed = {schema::EntryColumn::Ingles};
        beside.excludedColumn = schema::EntryColumn::Ingles;
        beside.excluded = {QStringLiteral("Mortar")};
        beside.count = 20;
        // The pick reads only the English column beside the name, leaving out "Mortar".
        std::optional<QList<Entry>> rows = dictionary.pick(beside);
        QVERIFY(rows);
        QSet<QString> expected, found;
        for (const dictionary::Entry& e : sampleEntries())
            if (!e.ingles.isEmpty() && e.ingles != QLatin1String("Mortar"))
                expected.insert(e.nome + '|' + e.ingles);
        for (const Entry& e : *rows) {
            found.insert(e.nome + '|' + e.ingles);
            // Columns the pick did not need stay empty in each entry.
            QVERIFY(e.slug.isEmpty() && e.significado.isEmpty() && e.tema.isEmpty());
        }
        QCOMPARE(found, expected);
        // found is a set, so an equal size also shows that no pair came twice.
        QCOMPARE(rows->size(), expected.size());

        // A Pick left at its defaults apart from count reads whole entries. The one row must equal
        // a sample entry in all eight fields.
        lookup::Pick whole;
        whole.count = 1;
        rows = dictionary.pick(whole);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1);
        const Entry e = rows->first();
        bool known = false;
        for (const dictionary::Entry& s : sampleEntries())
            known |= Entry{s.slug,   s.nome, s.significado, s.sinonimos,
                           s.ingles, s.tema, s.imagem,      s.copyright} == e;
        QVERIFY2(known, qPrintable(e.nome));

        const QVariantList concreto{QStringLiteral("concreto")};
        // pickWithin maps only the columns the SQL selects, here nome and tema. The two "concreto"
        // rows come in nome order.
        rows = dictionary.pickWithin(
            QStringLiteral("SELECT nome, tema FROM verbetes WHERE tema = ? ORDER BY nome"),
            concreto);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        QCOMPARE((QStringList{rows->at(0).nome, rows->at(1).nome, rows->at(1).tema}),
                 (QStringList{"Argamassa", "Viga", "concreto"}));
        QCOMPARE(dictionary.countWithin(
                     QStringLiteral("SELECT COUNT(*) AS n FROM verbetes WHERE tema = ?"), concreto),
                 std::optional<int>(2));

        scripted.events.clear();
        // A statement on a missing table gives nullopt from both calls, and each posts one
        // message, 2 in all.
        QVERIFY(!dictionary.pickWithin(QStringLiteral("SELECT nome FROM nowhere"), {}));
        QVERIFY(!dictionary.countWithin(QStringLiteral("SELECT COUNT(*) FROM nowhere"), {}));
        QCOMPARE(scripted.messageTexts().size(), 2);
    }

    void favouriteChangesAreDurableAtOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        // The database starts with the one favourite Telha: add leaves Telha and Viga, while
        // delete of Telha and clear both leave none.
        QTest::newRow("add") << "add" << QStringList{"Telha", "Viga"};
        QTest::newRow("delete") << "delete" << QStringList{};
        QTest::newRow("clear") << "clear" << QStringList{};
    }

    void favouriteChangesAreDurableAtOnce()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries(), 1, {{"Telha", "telha", "Peça"}}));
        QProcess child;
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        // Runs this same executable with "--child", the action and the installation path, which
        // main hands to childMain.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), action, inst.path()});
        // Waits at most 30 s, and requires exit code 0, which childMain gives only after a
        // successful change.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QStringList names;
        // Reads the favourites straight from the database file the child left without closing.
        for (const auto& f : dictionary::favorites(inst.databaseFile()))
            names.append(f.nome);
        QCOMPARE(names, expected);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Called before choosing a mode, so the parent and the child set up settings in the same way.
    useTestSettingsLocation();
    // Child mode needs exactly three arguments after the program name. Anything else runs the
    // QTest slots.
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return childMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestData t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_data.moc"
