// The search that forgives, through the real main window: exact results
// first and unchanged, then the folded search with its status line, then
// "Nada encontrado" with suggestions to click.

#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "support/fixture.h"
#include "support/program.h"
#include "support/searchprogram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using lookup::SearchOptions;

namespace {

// Nine entries with accents, apostrophes and shared starts ("Viga" and "Vigota"), so each data row
// of typedTexts has exactly one expected answer.
QList<dictionary::Entry> entries()
{
    using E = dictionary::Entry;
    return {
        E{"abobada", "Abóbada", "Teto curvo de pedra.", "Abóbada cilíndrica, Abóbada de berço",
          "Vault", "arquitetura-eclesiastica", "", ""},
        E{"agua-do-telhado", "Água do telhado", "Cada plano inclinado de um telhado.",
          "Pano de telhado", "Roof slope", "telhado", "", ""},
        E{"alvenaria-estrutural", "Alvenaria estrutural", "Alvenaria que sustenta o edifício.", "",
          "Structural masonry", "concreto", "", ""},
        E{"caixa-dagua", "Caixa d'água", "Reservatório de água.", "Reservatório", "Water tank",
          "instalacoes-hidraulicas", "", ""},
        E{"cupula", "Cúpula", "Cobertura em forma de meia esfera.", "Domo", "Dome",
          "arquitetura-eclesiastica", "", ""},
        E{"fibra-de-vidro", "Fibra de vidro", "Fios finos de vidro.", "", "Fiberglass", "concreto",
          "", ""},
        E{"registro-d-agua", "Registro d'água", "Válvula que corta a água.", "", "Water valve",
          "instalacoes-hidraulicas", "", ""},
        E{"viga", "Viga", "Peça estrutural horizontal.", "Trave", "Beam", "concreto", "", ""},
        E{"vigota", "Vigota", "Viga pequena de laje.", "", "Joist", "concreto", "", ""},
    };
}

// The status message that goes only with folded results.
const QString approximate =
    QStringLiteral("Nenhum resultado exato; mostrando resultados aproximados.");
// The term label's text when neither search finds anything.
const QString nothing = QStringLiteral("Nada encontrado");

struct Program : SearchProgram
{
    bool start() { return SearchProgram::start(entries()); }

    QString statusLine() const { return child<QStatusBar>("StatusBar1")->currentMessage(); }

    // The suggestions the definition area offers, top to bottom.
    QStringList suggestions() const
    {
        QStringList shown;
        // A hidden panel means no suggestions, whatever text its buttons still hold.
        if (child<QWidget>("PanelSuggestions")->isHidden()) return shown;
        // There are five buttons; hidden ones are skipped, so the list holds only what is shown,
        // in button order.
        for (int i = 1; i <= 5; ++i) {
            auto* b = child<QPushButton>(QStringLiteral("SuggestionButton%1").arg(i));
            if (!b->isHidden()) shown.append(b->text());
        }
        return shown;
    }

    // What the entries query ran: its name and values.
    lookup::Statement statement() const
    {
        const std::optional<lookup::Query> query = dm->lookupQuery();
        // With no lookup query the whole test run stops with qFatal, since no comparison of
        // statements would mean anything.
        if (!query) qFatal("the entries query ran no lookup statement");
        return {*query, dm->lookupValues()};
    }
};

// The outcome a typed text should reach: the exact search, the folded one, or neither.
enum class Found
{
    Exact,
    Folded,
    Nothing
};

} // namespace

// Both types become QTest columns, so they need metatypes.
Q_DECLARE_METATYPE(SearchOptions)
Q_DECLARE_METATYPE(Found)

class TestForgivingSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useTestSettingsLocation(); }

    void typedTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<Found>("found");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("suggested");
        // Flags are given in SearchOptions field order; fields left out are value-initialised, so
        // syn sets only the first two.
        const SearchOptions plain{}, syn{true, true}, con{true, false, true},
            synCon{true, true, true}, eng{true, false, false, true};
        using L = QStringList;
        // The exact statement finds rows: its list, nothing more.
        QTest::newRow("exact, accent as stored")
            << "Água" << plain << Found::Exact << L{"Água do telhado"} << L{};
        QTest::newRow("exact, slug with hyphens")
            << "Agua-do-telhado" << plain << Found::Exact << L{"Água do telhado"} << L{};
        // Folded would add "Registro d'água"; exact rows come alone.
        QTest::newRow("exact, contains in the slug")
            << "dagua" << con << Found::Exact << L{"Caixa d'água"} << L{};
        // Only the folded search finds these.
        QTest::newRow("no accent, blanks")
            << "agua do telhado" << plain << Found::Folded << L{"Água do telhado"} << L{};
        QTest::newRow("small accent for a capital")
            << "água do telhado" << plain << Found::Folded << L{"Água do telhado"} << L{};
        QTest::newRow("capital accent for a small one")
            << "CÚPULA" << plain << Found::Folded << L{"Cúpula"} << L{};
        QTest::newRow("combining accent")
            << "cu\u0301pula" << plain << Found::Folded << L{"Cúpula"} << L{};
        QTest::newRow("ligature") << "ﬁbra" << plain << Found::Folded << L{"Fibra de vidro"} << L{};
        QTest::newRow("apostrophe left out")
            << "registro dagua" << plain << Found::Folded << L{"Registro d'água"} << L{};
        QTest::newRow("contains, apostrophe left out")
            << "o dagua" << con << Found::Folded << L{"Registro d'água"} << L{};
        QTest::newRow("synonyms without accents")
            << "abobada cilindrica" << syn << Found::Folded << L{"Abóbada"} << L{};
        QTest::newRow("synonyms and contains, in slug order")
            << "agüa" << synCon << Found::Folded
            << L{"Água do telhado", "Caixa d'água", "Registro d'água"} << L{};
        QTest::newRow("english with a hyphen")
            << "roof-slope" << eng << Found::Folded << L{"Roof slope"} << L{};
        // Nothing even folded: suggestions, closest and matching starts first.
        QTest::newRow("one letter missing")
            << "alvenaria estrutral" << plain << Found::Nothing << L{} << L{"Alvenaria estrutural"};
        QTest::newRow("short word, one edit")
            << "vigx" << plain << Found::Nothing << L{} << L{"Viga", "Vigota"};
        QTest::newRow("english suggestion") << "bean" << eng << Found::Nothing << L{} << L{"Beam"};
        QTest::newRow("synonym suggestion") << "trve" << syn << Found::Nothing << L{} << L{"Trave"};
        QTest::newRow("short word, two edits are too many")
            << "vixx" << plain << Found::Nothing << L{} << L{};
        QTest::newRow("nothing close") << "xyzw" << plain << Found::Nothing << L{} << L{};
        QTest::newRow("only an apostrophe") << "'" << plain << Found::Nothing << L{} << L{};
    }

    void typedTexts()
    {
        QFETCH(QString, typed);
        QFETCH(SearchOptions, options);
        QFETCH(Found, found);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, suggested);
        // Each row starts a new program, so no earlier search's list, suggestions or status line
        // carries over.
        Program p;
        QVERIFY(p.start());
        p.showOptions(options);
        p.typeText(p.edit, typed);
        // The box keeps the text exactly as typed; folding is never written back into it.
        QCOMPARE(p.edit->text(), typed);
        QCOMPARE(p.rowsShown("DBGrid1"), listed);
        QCOMPARE(p.suggestions(), suggested);
        auto* term = p.child<QLabel>("DBText1");
        auto* report = p.child<QToolButton>("SpeedButton51");
        switch (found) {
        case Found::Exact:
            QCOMPARE(p.statement(), lookup::searchStatement(typed, options));
            QCOMPARE(p.statusLine(), QString());
            break;
        case Found::Folded: {
            const std::optional<lookup::Statement> folded =
                lookup::foldedSearchStatement(typed, options);
            QVERIFY(folded);
            QCOMPARE(p.statement(), *folded);
            QCOMPARE(p.statusLine(), approximate);
            break;
        }
        case Found::Nothing:
            // The exact statement stays, as when nothing is forgiven.
            QCOMPARE(p.statement(), lookup::searchStatement(typed, options));
            QCOMPARE(term->text(), nothing);
            QVERIFY(!report->isEnabled());
            QCOMPARE(p.child<QLabel>("Label5")->text(), QString());
            QCOMPARE(p.statusLine(), QString());
            return;
        }
        // The first row is the entry shown.
        QCOMPARE(p.dm->currentRow(), 0);
        QCOMPARE(term->text(), p.dm->currentEntry().value(QStringLiteral("nome")));
        QVERIFY(report->isEnabled());
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel2"));
    }

    // Clicking a suggestion searches for it: the box takes its text.
    void clickingASuggestionSearchesForIt()
    {
        Program p;
        QVERIFY(p.start());
        p.typeText(p.edit, QStringLiteral("vigx"));
        QCOMPARE(p.suggestions(), (QStringList{"Viga", "Vigota"}));
        // The second button holds "Vigota", the second suggestion.
        p.click("SuggestionButton2");
        QCOMPARE(p.edit->text(), QStringLiteral("Vigota"));
        QCOMPARE(p.rowsShown("DBGrid1"), QStringList{"Vigota"});
        // The click runs the exact search with default options, and afterwards neither suggestions
        // nor a status line remain.
        QCOMPARE(p.statement(), lookup::searchStatement(QStringLiteral("Vigota"), {}));
        QCOMPARE(p.child<QLabel>("DBText1")->text(), QStringLiteral("Vigota"));
        QCOMPARE(p.window->shownDefinition(), QStringLiteral("Viga pequena de laje."));
        QVERIFY(p.child<QToolButton>("SpeedButton51")->isEnabled());
        QCOMPARE(p.suggestions(), QStringList());
        QCOMPARE(p.statusLine(), QString());
    }

    // The status line is there only while the list is approximate.
    void statusLineOnlyForApproximateResults_data()
    {
        QTest::addColumn<QString>("then"); // what replaces the approximate list
        QTest::newRow("an exact search") << "typing viga";
        QTest::newRow("a search finding nothing") << "typing xyzw";
        QTest::newRow("a letter") << "letter V";
        QTest::newRow("a theme") << "theme";
    }

    void statusLineOnlyForApproximateResults()
    {
        QFETCH(QString, then);
        Program p;
        QVERIFY(p.start());
        p.typeText(p.edit, QStringLiteral("agua do telhado"));
        QCOMPARE(p.statusLine(), approximate);
        if (then.startsWith(QLatin1String("typing"))) {
            // Types the word that follows "typing" in the row's text.
            p.retype(then.section(QLatin1Char(' '), 1));
        } else if (then == QLatin1String("letter V")) {
            for (auto* b : p.child<QWidget>("Panel3")->findChildren<QToolButton*>())
                if (b->text() == QLatin1String("V")) QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(p.rowsShown("DBGrid1"), (QStringList{"Viga", "Vigota"}));
        } else {
            auto* chooser = p.child<QComboBox>("ComboBox1");
            // activated is emitted by hand because setCurrentIndex alone emits only
            // currentIndexChanged, and the program reacts to activated.
            chooser->setCurrentIndex(2);
            Q_EMIT chooser->activated(2);
        }
        QCOMPARE(p.statusLine(), QString());
    }

    // Suggestions go with the search that made them.
    void suggestionsGoAtTheNextList()
    {
        Program p;
        QVERIFY(p.start());
        p.typeText(p.edit, QStringLiteral("vigx"));
        QCOMPARE(p.suggestions().size(), 2);
        p.click("SpeedButton29"); // home, then a letter
        for (auto* b : p.child<QWidget>("Panel3")->findChildren<QToolButton*>())
            if (b->text() == QLatin1String("A")) QTest::mouseClick(b, Qt::LeftButton);
        // The letter's list clears the suggestions from the earlier search and shows its first
        // entry.
        QCOMPARE(p.suggestions(), QStringList());
        QCOMPARE(p.child<QLabel>("DBText1")->text(), QStringLiteral("Abóbada"));
    }
};

QTEST_MAIN(TestForgivingSearch)
#include "test_forgivingsearch.moc"
