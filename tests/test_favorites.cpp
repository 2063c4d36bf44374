/*
 * Drives the favourites list end to end through a ProgramFixture. Each test seeds a sample
 * database with chosen Favorite values, launches the program and clicks named widgets. It then
 * compares the stored favourites as "name|slug" strings, the names shown in DBGrid2 and the
 * selected entry. Confirmation boxes are answered from scripted.answers, and scripted.events
 * records the questions and messages shown, so a test can assert that none appeared. For the
 * persistence tests, main reruns this executable with --child; the child makes one change and
 * leaves through std::_Exit, and the parent then reads the database file it left behind.
 */
#include "data/database.h"
#include "mainwindow/favoritespanel.h"
#include "support/program.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTest>
#include <cstdlib>

using Kind = platform::ScriptedPlatform::Kind;
using dictionary::Favorite;

namespace {

const Favorite telha{"Telha", "telha", "Peça que cobre o telhado."};
const Favorite viga{"Viga", "viga", "Peça estrutural horizontal que apoia lajes."};
// Shares the name "Viga" with viga but has its own slug, which gives the homonym case in
// deleteAsksAndRemovesHomonyms.
const Favorite vigaMetalica{"Viga", "viga-metalica", "Viga de aço."};
// The apostrophe in the name is what the "quote doubled" row and the "apostrophe" add row
// exercise.
const Favorite caixa{"Caixa d'água", "caixa-dagua",
                     "Reservatório que guarda a água de um edifício."};

// Child mode: one change through the real buttons, then the process ends at
// once, closing nothing, as when it is killed.
int childMain(const QString& action)
{
    // The database and settings it launches on are the ones changesSurviveAKill wrote before
    // starting this process, and main has already pointed settings at the test location.
    ProgramFixture p(ProgramFixture::Installing::None);
    // A nonzero code on a failed launch makes the parent's exitCode check fail rather than pass on
    // an untouched database.
    if (!p.launch()) return 3;
    // One yes answer covers the confirmation that delete and clear ask for; the add path asks
    // nothing, as addTwiceLeavesOne checks.
    p.scripted.answers = {true};
    if (action == QLatin1String("add")) {
        // The add button needs a current entry; with telha already stored, adding viga gives the
        // two-item list the parent expects for "add".
        p.dm->locate(QStringLiteral("slug"), QStringLiteral("viga"));
        p.click("SpeedButton34");
    } else if (action == QLatin1String("delete")) {
        // With telha as the only favourite, deleting it leaves the empty list the parent expects.
        p.click("SpeedButton33");
    } else {
        // Any other action, "clear" included, lands here.
        p.click("SpeedButton35");
    }
    // std::_Exit skips destructors and atexit handlers, so nothing is closed or flushed; the
    // parent therefore only sees changes that were committed when the button acted.
    std::_Exit(0);
}

} // namespace

class TestFavorites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addTwiceLeavesOne_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << "viga"
                               << "Viga" << QStringList{"Telha|telha", "Viga|viga"};
        QTest::newRow("apostrophe")
            << "caixa-dagua"
            << "Caixa d'água" << QStringList{"Caixa d'água|caixa-dagua", "Telha|telha"};
    }

    // Clicking add twice on the same entry must still store it once. The expected lists are in
    // name order, so in the "apostrophe" row "Caixa d'água" comes before Telha.
    void addTwiceLeavesOne()
    {
        QFETCH(QString, slug);
        QFETCH(QString, shown);
        QFETCH(QStringList, expected);
        ProgramFixture p;
        QVERIFY(p.launchSample({telha}));
        QVERIFY(p.dm->locate(QStringLiteral("slug"), slug));
        for (int i = 0; i < 2; ++i) {
            p.click("SpeedButton34");
            QCOMPARE(p.storedFavorites(), expected);
            QCOMPARE(p.selectedEntry(), shown);
        }
        // telha plus the one added entry, never three.
        QCOMPARE(p.shownFavorites().size(), 2);
        // The whole dictionary again, on the added entry.
        QCOMPARE(p.rowsShown("DBGrid1").size(), sampleEntries().size());
        // The grid's current row must agree with p.dm->currentRow() after the list has been
        // widened again.
        QCOMPARE(p.child<QListView>("DBGrid1")->currentIndex().row(), p.dm->currentRow());
        QVERIFY(p.scripted.events.isEmpty()); // no question, no message, either time
    }

    // SpeedButton30 hides Panel7 first. Adding must reopen it, and it stores Andaime, the entry
    // current right after launch.
    void addingShowsTheHiddenColumn()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample({}));
        QWidget* column = p.child("Panel7");
        p.click("SpeedButton30");
        QVERIFY(!column->isVisible());
        p.click("SpeedButton34");
        QVERIFY(column->isVisible());
        QCOMPARE(p.storedFavorites(), QStringList{"Andaime|andaime"});
    }

    void deleteAsksAndRemovesHomonyms_data()
    {
        QTest::addColumn<QList<Favorite>>("favorites");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("entryAfter");
        // Row 2 is a "Viga" row; the question names only 'Viga', but both favourites with that
        // name go, so only telha is left.
        QTest::newRow("homonyms") << QList<Favorite>{vigaMetalica, telha, viga} << 2
                                  << "Deseja excluir o termo 'Viga' da sua lista de favoritos?"
                                  << QStringList{"Telha|telha"} << "Telha";
        // The apostrophe inside the quoted term is written twice in the question text.
        QTest::newRow("quote doubled") << QList<Favorite>{caixa, telha} << 0
                                       << "Deseja excluir o termo 'Caixa d''água' da sua lista "
                                          "de favoritos?"
                                       << QStringList{"Telha|telha"} << "Telha";
        // Removing the only favourite leaves the selection on Andaime, the entry current at
        // launch.
        QTest::newRow("last one") << QList<Favorite>{telha} << 0
                                  << "Deseja excluir o termo 'Telha' da sua lista de favoritos?"
                                  << QStringList{} << "Andaime";
    }

    void deleteAsksAndRemovesHomonyms()
    {
        QFETCH(QList<Favorite>, favorites);
        QFETCH(int, row);
        QFETCH(QString, question);
        QFETCH(QStringList, left);
        QFETCH(QString, entryAfter);
        ProgramFixture p;
        QVERIFY(p.launchSample(favorites));
        p.clickRow("DBGrid2", row);
        p.scripted.answers = {true};
        p.click("SpeedButton33");
        // Exactly one question is expected for each click, whichever row is chosen.
        const auto questions = p.scripted.eventsOf(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].caption, QStringLiteral("Confirmação"));
        QCOMPARE(questions[0].text, question);
        QCOMPARE(questions[0].icon, platform::Icon::Confirmation);
        QCOMPARE(p.storedFavorites(), left); // committed at once
        QCOMPARE(p.shownFavorites().size(), left.size());
        QCOMPARE(p.selectedEntry(), entryAfter);
    }

    void clearAsksAndEmptiesTheList()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample({telha, viga, caixa}));
        p.scripted.answers = {true};
        p.click("SpeedButton35");
        const auto questions = p.scripted.eventsOf(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].caption, QStringLiteral("Confirmação"));
        QCOMPARE(questions[0].text, QStringLiteral("Deseja limpar a sua lista de favoritos?"));
        QCOMPARE(questions[0].icon, platform::Icon::Confirmation);
        QCOMPARE(p.storedFavorites(), QStringList{});
        QCOMPARE(p.shownFavorites(), QStringList{});
        QCOMPARE(p.selectedEntry(), QStringLiteral("Andaime"));
    }

    // An empty answers list stands for the box being closed without a choice; both that and "Não"
    // must leave everything as it was.
    void anythingButSimChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QList<bool>>("answers");
        QTest::newRow("delete, Não") << QByteArray("SpeedButton33") << QList<bool>{false};
        QTest::newRow("delete, box closed") << QByteArray("SpeedButton33") << QList<bool>{};
        QTest::newRow("clear, Não") << QByteArray("SpeedButton35") << QList<bool>{false};
        QTest::newRow("clear, box closed") << QByteArray("SpeedButton35") << QList<bool>{};
    }

    void anythingButSimChangesNothing()
    {
        QFETCH(QByteArray, button);
        QFETCH(QList<bool>, answers);
        ProgramFixture p;
        QVERIFY(p.launchSample({telha, viga}));
        p.clickRow("DBGrid2", 1);
        const QString entry = p.selectedEntry();
        QVERIFY(!entry.isEmpty());
        p.scripted.answers = answers;
        p.click(button.constData());
        QCOMPARE(p.scripted.eventsOf(Kind::Question).size(), 1);
        QCOMPARE(p.storedFavorites(), (QStringList{"Telha|telha", "Viga|viga"}));
        QCOMPARE(p.shownFavorites(), (QStringList{"Telha", "Viga"}));
        // Even the selection is kept, not only the stored and shown lists.
        QCOMPARE(p.selectedEntry(), entry);
    }

    void emptyListAsksNothing_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("delete") << QByteArray("SpeedButton33");
        QTest::newRow("clear") << QByteArray("SpeedButton35");
        // Export is included: with no favourites, nothing is asked or reported.
        QTest::newRow("export") << QByteArray("SpeedButton36");
    }

    void emptyListAsksNothing()
    {
        QFETCH(QByteArray, button);
        ProgramFixture p;
        QVERIFY(p.launchSample({}));
        p.scripted.answers = {true};
        p.click(button.constData());
        QVERIFY(p.scripted.events.isEmpty());
        // The yes answer is still unused, which proves no question was asked on the empty list.
        QCOMPARE(p.scripted.answers.size(), 1);
        QCOMPARE(p.storedFavorites(), QStringList{});
    }

    // Typing "arg" narrows DBGrid1 to Argamassa. Following the Viga favourite must bring back the
    // whole list and select Viga while the search box keeps its text.
    void followingAFavouriteWidensTheSearch()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample({telha, viga}));
        auto* search = p.child<QLineEdit>("Edit1");
        search->setFocus();
        p.typeText(search, QStringLiteral("arg"));
        QCOMPARE(p.rowsShown("DBGrid1"), QStringList{"Argamassa"});
        p.clickRow("DBGrid2", 1);
        QCOMPARE(p.rowsShown("DBGrid1").size(), sampleEntries().size());
        QCOMPARE(p.selectedEntry(), QStringLiteral("Viga"));
        QCOMPARE(search->text(), QStringLiteral("arg")); // the search box keeps its text
    }

    // A favourite without a slug is still looked up: the entry whose slug
    // reads empty is found, here stored as an empty blob, which sorts last.
    void followingAFavouriteWithoutSlug()
    {
        ProgramFixture p;
        const Favorite noSlug{"Sem slug", "", "Verbete sem slug."};
        QVERIFY(p.installation->createDatabase(sampleEntries(), 1, {noSlug, telha}));
        {
            Database db;
            QVERIFY(db.open(p.installation->databaseFile()));
            // This entry is inserted with its own statement because its slug must be stored as a
            // blob, which createDatabase does not do here.
            QVERIFY(db.execScript(QStringLiteral(
                "INSERT INTO verbetes (slug, nome, significado) VALUES (x'', 'Sem slug', "
                "'Verbete sem slug.');")));
        }
        // Settings are written only after the database is complete, so the launch opens the final
        // file.
        p.installation->writeSettings();
        QVERIFY(p.launch());
        QCOMPARE(p.shownFavorites(), (QStringList{"Sem slug", "Telha"}));
        p.clickRow("DBGrid2", 1);
        QCOMPARE(p.selectedEntry(), QStringLiteral("Telha"));
        p.clickRow("DBGrid2", 0);
        QCOMPARE(p.rowsShown("DBGrid1").last(), QStringLiteral("Sem slug"));
        QCOMPARE(p.selectedEntry(), QStringLiteral("Sem slug"));
    }

    // With no entry on the panel (a search that found nothing) there is
    // nothing to add: the button is disabled and a click does nothing, not
    // even open the column.
    void addingWithNoCurrentEntry()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample({telha}));
        // Panel7 is hidden first, so a visible column afterwards would show that the click reached
        // the add code.
        p.click("SpeedButton30");
        auto* search = p.child<QLineEdit>("Edit1");
        p.typeText(search, QStringLiteral("zzz"));
        QCOMPARE(p.rowsShown("DBGrid1"), QStringList{});
        // No current entry disables the add button; the click that follows must still change
        // nothing.
        QVERIFY(!p.child("SpeedButton34")->isEnabled());
        p.click("SpeedButton34");
        QVERIFY(!p.child("Panel7")->isVisible());
        QCOMPARE(p.storedFavorites(), QStringList{"Telha|telha"});
        QCOMPARE(p.shownFavorites(), QStringList{"Telha"});
        QCOMPARE(p.rowsShown("DBGrid1"), QStringList{});
        QVERIFY(p.scripted.events.isEmpty());
    }

    void scanningKeepsTheEntryListStill()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample({telha, viga}));
        // Rerunning the lookup query with "degrau" leaves only Degrau in DBGrid1.
        rerun(rowsOf(p.dm, "lookup"), QStringLiteral("SELECT * FROM verbetes WHERE slug = ?"),
              {QStringLiteral("degrau")});
        // While scanning is on, moving to the next favourite must not replace that lookup, so
        // DBGrid1 still shows just Degrau afterwards.
        p.window->favoritesPanel()->setScanning(true);
        p.dm->favorites().selectNext();
        p.window->favoritesPanel()->setScanning(false);
        QCOMPARE(p.rowsShown("DBGrid1"), QStringList{"Degrau"});
        QCOMPARE(p.selectedEntry(), QStringLiteral("Degrau"));
    }

    void changesSurviveAKill_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("add") << "add" << QStringList{"Telha|telha", "Viga|viga"};
        QTest::newRow("delete") << "delete" << QStringList{};
        QTest::newRow("clear") << "clear" << QStringList{};
    }

    void changesSurviveAKill()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        ProgramFixture p;
        QVERIFY(p.installation->createDatabase(sampleEntries(), 1, {telha}));
        p.installation->writeSettings();
        // The child inherits this environment, so it uses the same test settings location and the
        // database written above.
        QProcess child;
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), action});
        // A 60 s limit covers the child's whole launch and click.
        QVERIFY(child.waitForFinished(60000));
        // std::_Exit counts as a normal exit, so a crash in the child shows up here as CrashExit.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // Read back from the file only after the child has gone, so the result comes from what the
        // child committed.
        QCOMPARE(p.storedFavorites(), expected);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Run before the mode is chosen, so child and parent read the same settings.
    useTestSettingsLocation();
    // Only an exact "--child action" pair switches mode; any other arguments go to QTest.
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return childMain(QString::fromLocal8Bit(argv[2]));
    TestFavorites t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_favorites.moc"
