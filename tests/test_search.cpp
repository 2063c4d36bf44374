// The search box: the statement for each text and option, what the list and
// the entry panel show, "Nada encontrado", the advanced panel and its options,
// the search in definitions, the theme chooser's reset and the keyboard of
// the search box.

#include "app/startup.h"
#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"
#include "support/fixture.h"
#include "support/program.h"
#include "support/searchprogram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using lookup::SearchOptions;

namespace {

QList<dictionary::Entry> entries()
{
    using E = dictionary::Entry;
    return {
        E{"abaco", "ábaco", "Quadro de contar.", "", "Abacus", "", "", ""},
        E{"abside", "Ábside", "Recinto semicircular atrás do altar.", "", "Apse",
          "arquitetura-eclesiastica", "", ""},
        E{"andaime", "Andaime", "Estrutura provisória.", "Bailéu, Palanque", "Scaffold",
          "seguranca-do-trabalho", "", ""},
        E{"argamassa", "Argamassa", "Mistura de cimento e areia.", "", "Mortar", "concreto", "",
          ""},
        E{"caixa-dagua", "Caixa d'água", "Reservatório de água.", "Reservatório", "Water tank",
          "instalacoes-hidraulicas", "", ""},
        E{"concreto-100-reciclado", "Concreto 100% reciclado", "Concreto de entulho.", "",
          "Recycled concrete", "concreto", "", ""},
        E{"tubo-pvc", "Tubo_PVC", "Tubo de policloreto de vinila.", "Cano", "PVC pipe",
          "instalacoes-hidraulicas", "", ""},
        E{"viga", "Viga", "Peça estrutural horizontal.", "Trave", "Beam", "concreto", "", ""},
        E{"viga-metalica", "Viga metálica", "Viga de aço.", "", "Steel beam", "concreto", "", ""},
        E{"vigota", "Vigota ", "Viga pequena de laje.", "Travessa", "Joist", "concreto", "", ""},
        // Last by slug, first by synonym: the two orders differ.
        E{"zarcao", "Zarcão", "Tinta que protege o ferro da ferrugem.", "Primer", "Red lead", "",
          "", ""},
    };
}

// The search statements as the search behaviour writes them, values bound.
const QString prefixSql =
    QStringLiteral("Select * FROM verbetes WHERE (nome LIKE ? OR slug LIKE ?) ORDER BY slug");
const QString synonymsSql =
    QStringLiteral("Select * FROM verbetes WHERE (sinonimos LIKE ?) ORDER BY sinonimos");
// No blank between the first value and OR, as written.
const QString synonymsContainsSql = QStringLiteral(
    "Select * FROM verbetes WHERE (sinonimos LIKE ?OR nome LIKE ? OR slug LIKE ?) ORDER BY slug");
const QString englishSql =
    QStringLiteral("Select * FROM verbetes WHERE (ingles LIKE ?) ORDER BY ingles");
const QString themeSql = QStringLiteral("SELECT * FROM verbetes WHERE tema = ? ORDER BY slug");

// A statement as the entries query holds it: its name, its text, its values.
struct Ran
{
    std::optional<lookup::Query> query;
    QString sql;
    QVariantList values;
    bool operator==(const Ran&) const = default;
};

Ran ran(const lookup::Statement& s)
{
    return {s.query, s.sql(), s.values};
}

// The program on a small dictionary, with the main window on screen.
struct Program : SearchProgram
{
    bool start() { return SearchProgram::start(entries()); }

    // The texts the list shows, top to bottom.
    QStringList listed() const { return rowsShown("DBGrid1"); }

    QString current(const char* field = "slug") const
    {
        return dm->currentEntry().value(QString::fromLatin1(field));
    }

    Ran statement() const
    {
        return {dm->lookupQuery(), rowsOf(dm, "lookup")->sql(), dm->lookupValues()};
    }
};

const QString pct = QStringLiteral("%");

} // namespace

Q_DECLARE_METATYPE(SearchOptions)

class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useTestSettingsLocation(); }

    // The statement table as a function of the text and the options.
    void statementTable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        const SearchOptions hidden{}, none{true}, syn{true, true}, con{true, false, true},
            synCon{true, true, true}, eng{true, false, false, true};
        using L = QVariantList;
        QTest::newRow("panel hidden") << "viga" << hidden << prefixSql << L{"viga%", "viga%"};
        QTest::newRow("hidden, options ignored")
            << "viga" << SearchOptions{false, true, true, true} << prefixSql << L{"viga%", "viga%"};
        QTest::newRow("shown, no option") << "viga" << none << prefixSql << L{"viga%", "viga%"};
        QTest::newRow("synonyms") << "viga" << syn << synonymsSql << L{"%viga%"};
        QTest::newRow("contains") << "viga" << con << prefixSql << L{"%viga%", "%viga%"};
        QTest::newRow("synonyms and contains")
            << "viga" << synCon << synonymsContainsSql << L{"%viga%", "%viga%", "%viga%"};
        QTest::newRow("english") << "beam" << eng << englishSql << L{"%beam%"};
        QTest::newRow("english wins")
            << "beam" << SearchOptions{true, true, true, true} << englishSql << L{"%beam%"};
        // The term takes the text as typed, the slug the text without blanks around it.
        QTest::newRow("trailing blank") << "viga " << hidden << prefixSql << L{"viga %", "viga%"};
        QTest::newRow("blanks and tab around")
            << " viga\t " << hidden << prefixSql << L{" viga\t %", "viga%"};
        QTest::newRow("contains, trailing blanks")
            << "viga  " << con << prefixSql << L{"%viga  %", "%viga%"};
        QTest::newRow("synonyms and contains, trailing blank")
            << "viga " << synCon << synonymsContainsSql << L{"%viga %", "%viga %", "%viga%"};
        QTest::newRow("synonyms keep the blank") << "viga " << syn << synonymsSql << L{"%viga %"};
        QTest::newRow("english keeps the blank") << "beam " << eng << englishSql << L{"%beam %"};
        // Values travel bound: apostrophes stay as typed, wildcards stay wildcards.
        QTest::newRow("apostrophe") << "d'água" << hidden << prefixSql << L{"d'água%", "d'água%"};
        QTest::newRow("wildcards") << "%g_" << con << prefixSql << L{"%%g_%", "%%g_%"};
        QTest::newRow("capitals") << "VIGA" << hidden << prefixSql << L{"VIGA%", "VIGA%"};
        QTest::newRow("empty box") << "" << hidden << prefixSql << L{"%", "%"};
        QTest::newRow("blanks only") << "  " << hidden << prefixSql << L{"  %", "%"};
    }

    void statementTable()
    {
        QFETCH(QString, typed);
        QFETCH(SearchOptions, options);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        const lookup::Statement s = lookup::searchStatement(typed, options);
        QCOMPARE(s.sql(), sql);
        QCOMPARE(s.values, values);
        for (const QVariant& v : s.values)
            QCOMPARE(v.typeId(), QMetaType::QString);
        QCOMPARE(lookup::searchShowsEnglish(options), sql == englishSql);
    }

    // Typing into the real search box: the rows listed, in order, and the
    // statement left in the entries query.
    void typingLists_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QStringList>("listed");
        const SearchOptions hidden{}, syn{true, true}, con{true, false, true},
            synCon{true, true, true}, eng{true, false, false, true};
        QTest::newRow("prefix") << "vig" << hidden
                                << QStringList{"Viga", "Viga metálica", "Vigota "};
        QTest::newRow("capitals match small letters")
            << "VIG" << hidden << QStringList{"Viga", "Viga metálica", "Vigota "};
        // "Viga " starts the term "Viga metálica"; the slug is matched without the blank.
        QTest::newRow("trailing blank")
            << "viga " << hidden << QStringList{"Viga", "Viga metálica"};
        QTest::newRow("accented small") << "á" << hidden << QStringList{"ábaco"};
        QTest::newRow("accented capital matches only itself")
            << "Á" << hidden << QStringList{"Ábside"};
        QTest::newRow("percent is a wildcard")
            << "%ga" << hidden << QStringList{"Argamassa", "Viga", "Viga metálica"};
        QTest::newRow("underscore is a wildcard")
            << "_iga" << hidden << QStringList{"Viga", "Viga metálica"};
        QTest::newRow("underscore in a term") << "tubo_" << hidden << QStringList{"Tubo_PVC"};
        QTest::newRow("percent in a term")
            << "concreto 100%" << hidden << QStringList{"Concreto 100% reciclado"};
        QTest::newRow("apostrophe") << "d'água" << con << QStringList{"Caixa d'água"};
        QTest::newRow("contains") << "gu" << con << QStringList{"Caixa d'água"};
        QTest::newRow("contains, in slug order")
            << "ga" << con << QStringList{"Argamassa", "Viga", "Viga metálica"};
        QTest::newRow("synonyms, in synonym order")
            << "r" << syn << QStringList{"Zarcão", "Caixa d'água", "Viga", "Vigota "};
        QTest::newRow("synonyms and contains, in slug order")
            << "r" << synCon << QStringList{"Argamassa", "Caixa d'água", "Concreto 100% reciclado",
                                            "Viga",      "Vigota ",      "Zarcão"};
        QTest::newRow("synonyms and contains")
            << "trave" << synCon << QStringList{"Viga", "Vigota "};
        QTest::newRow("english, listed in English")
            << "beam" << eng << QStringList{"Beam", "Steel beam"};
        QTest::newRow("english order")
            << "c" << eng << QStringList{"Abacus", "PVC pipe", "Recycled concrete", "Scaffold"};
    }

    void typingLists()
    {
        QFETCH(QString, typed);
        QFETCH(SearchOptions, options);
        QFETCH(QStringList, listed);
        Program p;
        QVERIFY(p.start());
        p.showOptions(options);
        p.typeText(p.edit, typed);
        QCOMPARE(p.edit->text(), typed);
        QCOMPARE(p.listed(), listed);
        QCOMPARE(p.statement(), ran(lookup::searchStatement(typed, options)));
        // The first row is the current entry, shown on the entry panel.
        QCOMPARE(p.dm->currentRow(), 0);
        QCOMPARE(p.child<QLabel>("DBText1")->text(), p.current("nome"));
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel2"));
        QCOMPARE(p.child<QListView>("DBGrid1")->currentIndex().row(), 0);
    }

    // Each keystroke is a search of its own.
    void everyKeystrokeSearches()
    {
        Program p;
        QVERIFY(p.start());
        QStringList opened;
        QObject::connect(rowsOf(p.dm, "lookup"), &Dataset::rowsReset, [&] {
            if (p.dm->isLookupOpen()) opened.append(p.dm->lookupValues().first().toString());
        });
        p.typeText(p.edit, QStringLiteral("vig"));
        QTest::keyClick(p.edit, Qt::Key_Backspace);
        QCOMPARE(opened, (QStringList{"v%", "vi%", "vig%", "vi%"}));
        p.erase();
        // The empty box lists every entry whose term or slug is not null.
        QCOMPARE(p.statement().values, (QVariantList{pct, pct}));
        QCOMPARE(p.listed().size(), entries().size());
    }

    void nothingFound()
    {
        Program p;
        QVERIFY(p.start());
        auto* term = p.child<QLabel>("DBText1");
        auto* report = p.child<QToolButton>("SpeedButton51");
        // Add to the favourites, copy, share and the networks of the share panel.
        const QList<QToolButton*> entryButtons{
            p.child<QToolButton>("SpeedButton34"), p.child<QToolButton>("SpeedButton39"),
            p.child<QToolButton>("SpeedButton40"), p.child<QToolButton>("SpeedButton41"),
            p.child<QToolButton>("SpeedButton42"), p.child<QToolButton>("SpeedButton43")};
        const auto enabledButtons = [&] {
            QList<bool> out;
            for (const QToolButton* b : entryButtons)
                out.append(b->isEnabled());
            return out;
        };
        const QList<bool> allOn(entryButtons.size(), true), allOff(entryButtons.size(), false);
        p.typeText(p.edit, QStringLiteral("vig"));
        QCOMPARE(enabledButtons(), allOn);
        p.typeText(p.edit, QStringLiteral("x"));
        QCOMPARE(p.listed(), QStringList());
        QCOMPARE(term->text(), QStringLiteral("Nada encontrado"));
        QVERIFY(!report->isEnabled());
        // Nothing shown, nothing to keep, copy or share.
        QCOMPARE(enabledButtons(), allOff);
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel2"));
        QCOMPARE(p.child<QLabel>("Label5")->text(), QString());
        // Still nothing: the button stays off.
        p.typeText(p.edit, QStringLiteral("y"));
        QVERIFY(!report->isEnabled());
        // The next search with results turns it on and shows the term again.
        QTest::keyClick(p.edit, Qt::Key_Backspace);
        QTest::keyClick(p.edit, Qt::Key_Backspace);
        QCOMPARE(p.edit->text(), QStringLiteral("vig"));
        QVERIFY(report->isEnabled());
        QCOMPARE(term->text(), QStringLiteral("Viga"));
        QCOMPARE(enabledButtons(), allOn);
    }

    // The English option clears the other two and the other two clear it;
    // synonyms and contains go together. "Definições" goes with none.
    void optionsExclusivity_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QList<bool>>("ticked"); // CheckBox1..4 afterwards
        QTest::newRow("synonyms then contains")
            << QStringList{"CheckBox1", "CheckBox2"} << QList<bool>{true, true, false, false};
        QTest::newRow("english clears both") << QStringList{"CheckBox1", "CheckBox2", "CheckBox3"}
                                             << QList<bool>{false, false, true, false};
        QTest::newRow("synonyms clears english")
            << QStringList{"CheckBox3", "CheckBox1"} << QList<bool>{true, false, false, false};
        QTest::newRow("contains clears english")
            << QStringList{"CheckBox3", "CheckBox2"} << QList<bool>{false, true, false, false};
        QTest::newRow("english off again")
            << QStringList{"CheckBox3", "CheckBox3"} << QList<bool>{false, false, false, false};
        QTest::newRow("definitions clear synonyms and contains")
            << QStringList{"CheckBox1", "CheckBox2", "CheckBox4"}
            << QList<bool>{false, false, false, true};
        QTest::newRow("definitions clear english")
            << QStringList{"CheckBox3", "CheckBox4"} << QList<bool>{false, false, false, true};
        QTest::newRow("synonyms clear definitions")
            << QStringList{"CheckBox4", "CheckBox1"} << QList<bool>{true, false, false, false};
        QTest::newRow("contains clear definitions")
            << QStringList{"CheckBox4", "CheckBox2"} << QList<bool>{false, true, false, false};
        QTest::newRow("english clears definitions")
            << QStringList{"CheckBox4", "CheckBox3"} << QList<bool>{false, false, true, false};
        QTest::newRow("definitions off again")
            << QStringList{"CheckBox4", "CheckBox4"} << QList<bool>{false, false, false, false};
    }

    void optionsExclusivity()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QList<bool>, ticked);
        Program p;
        QVERIFY(p.start());
        p.click("SpeedButton38");
        QSignalSpy searches(rowsOf(p.dm, "lookup"), &Dataset::rowsReset);
        for (const QString& box : clicks)
            p.click(qPrintable(box));
        QCOMPARE((QList<bool>{p.child<QCheckBox>("CheckBox1")->isChecked(),
                              p.child<QCheckBox>("CheckBox2")->isChecked(),
                              p.child<QCheckBox>("CheckBox3")->isChecked(),
                              p.child<QCheckBox>("CheckBox4")->isChecked()}),
                 ticked);
        QCOMPARE(searches.count(), 0); // options apply from the next change of the text
    }

    // "Definições": every typed word, folded, in the term or the definition;
    // the entries whose term holds them first, then the others, each part in
    // the list's order; the status bar counts them.
    void definitions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("status");
        QTest::newRow("terms first")
            << "o" << QStringList{"ábaco",        "Concreto 100% reciclado",
                                  "Tubo_PVC",     "Vigota ",
                                  "Zarcão",       "Ábside",
                                  "Andaime",      "Argamassa",
                                  "Caixa d'água", "Viga",
                                  "Viga metálica"}
            << "11 verbetes encontrados";
        QTest::newRow("every word")
            << "viga de" << QStringList{"Viga metálica", "Vigota "} << "2 verbetes encontrados";
        QTest::newRow("folded") << "ESTRUTURA" << QStringList{"Andaime", "Viga"}
                                << "2 verbetes encontrados";
        QTest::newRow("accents") << "ACO" << QStringList{"ábaco", "Viga metálica"}
                                 << "2 verbetes encontrados";
        QTest::newRow("one") << "ferrugem" << QStringList{"Zarcão"} << "1 verbete encontrado";
        QTest::newRow("none") << "xyz" << QStringList() << "Nenhum verbete encontrado";
    }

    void definitions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(QString, status);
        Program p;
        QVERIFY(p.start());
        auto* bar = p.child<QStatusBar>("StatusBar1");
        QStringList notes;
        QObject::connect(bar, &QStatusBar::messageChanged, bar,
                         [&](const QString& text) { notes << text; });
        p.click("SpeedButton38");
        p.click("CheckBox4");
        p.retype(typed);
        // The definitions' words are read on a thread of their own, started by
        // the tick: until they are, the bar says so and the list stays empty.
        QVERIFY(SearchIndex::prepareDefinitions(p.dm->database().handle()));
        QTRY_COMPARE(bar->currentMessage(), status);
        // Every start of these words finds something: nothing found was never true.
        if (!listed.isEmpty())
            QVERIFY(!notes.contains(QStringLiteral("Nenhum verbete encontrado")));
        QCOMPARE(p.listed(), listed);
        QCOMPARE(p.statement(), ran(*lookup::definitionsStatement(typed)));
        QCOMPARE(p.child<QLabel>("DBText1")->text(),
                 listed.isEmpty() ? QStringLiteral("Nada encontrado") : listed.first());
        QCOMPARE(p.child<QToolButton>("SpeedButton51")->isEnabled(), !listed.isEmpty());

        // Unticked, the same text is a search of the terms again; a letter
        // takes the count away.
        p.click("CheckBox4");
        p.retype(typed);
        QCOMPARE(p.statement().query, lookup::searchStatement(typed, {true}).query);
        p.click("CheckBox4");
        p.retype(typed);
        QTRY_COMPARE(bar->currentMessage(), status);
        p.click("SpeedButton1");
        QCOMPARE(bar->currentMessage(), QString());
    }

    // While the definitions are being read the list is empty without saying
    // "Nada encontrado", and the search runs by itself once they are.
    void definitionsWhileReading()
    {
        Program p;
        QVERIFY(p.start());
        auto* bar = p.child<QStatusBar>("StatusBar1");
        p.click("SpeedButton38");
        p.click("CheckBox4");
        for (const QChar c : QStringLiteral("viga")) {
            p.typeText(p.edit, c);
            if (bar->currentMessage() != QStringLiteral("Preparando a busca nas definições…"))
                continue;
            QCOMPARE(p.listed(), QStringList());
            QCOMPARE(p.child<QLabel>("DBText1")->text(), QString());
            QVERIFY(!p.child<QToolButton>("SpeedButton51")->isEnabled());
        }
        QTRY_COMPARE(bar->currentMessage(), QStringLiteral("3 verbetes encontrados"));
        QCOMPARE(p.listed(), (QStringList{"Viga", "Viga metálica", "Vigota "}));
        QCOMPARE(p.edit->text(), QStringLiteral("viga"));
    }

    void englishListColumn()
    {
        Program p;
        QVERIFY(p.start());
        DatasetColumnModel* list = p.window->entryListModel();
        p.click("SpeedButton38");
        p.click("CheckBox3");
        // Ticking alone does not switch the column.
        QCOMPARE(list->field(), QStringLiteral("nome"));
        p.typeText(p.edit, QStringLiteral("b"));
        QCOMPARE(list->field(), QStringLiteral("ingles"));
        QCOMPARE(p.listed(), (QStringList{"Abacus", "Beam", "Steel beam"}));
        // Unticking shows the terms again but keeps the English-ordered rows.
        p.erase();
        QCOMPARE(p.listed().first(), QStringLiteral("Abacus"));
        const QStringList slugs = [&] {
            QStringList s;
            for (int r = 0; r < p.dm->entryCount(); ++r)
                s.append(
                    rowsOf(p.dm, "lookup")->value(r, rowsOf(p.dm, "lookup")->fieldIndex("slug")));
            return s;
        }();
        p.click("CheckBox3");
        QCOMPARE(list->field(), QStringLiteral("nome"));
        QCOMPARE(p.listed().first(), QStringLiteral("ábaco"));
        QCOMPARE(p.listed().size(), slugs.size());
        QCOMPARE(p.statement().sql, englishSql);
    }

    // "+" and the close button show and hide the panel, untick the options,
    // put the terms back in the list, and never search.
    void advancedPanel()
    {
        Program p;
        QVERIFY(p.start());
        auto* panel = p.child<QWidget>("Panel15");
        DatasetColumnModel* list = p.window->entryListModel();
        QVERIFY(!panel->isVisible());
        p.click("SpeedButton38");
        QVERIFY(panel->isVisible());
        p.click("CheckBox3");
        p.typeText(p.edit, QStringLiteral("be"));
        QCOMPARE(list->field(), QStringLiteral("ingles"));
        const Ran before = p.statement();
        QSignalSpy searches(rowsOf(p.dm, "lookup"), &Dataset::rowsReset);

        p.click("SpeedButton38"); // "+" again hides and unticks
        QVERIFY(!panel->isVisible());
        QVERIFY(!p.child<QCheckBox>("CheckBox3")->isChecked());
        QCOMPARE(list->field(), QStringLiteral("nome"));

        p.click("SpeedButton38");
        p.click("CheckBox1");
        p.click("CheckBox2");
        p.click("SpeedButton49"); // close
        QVERIFY(!panel->isVisible());
        QVERIFY(!p.child<QCheckBox>("CheckBox1")->isChecked());
        QVERIFY(!p.child<QCheckBox>("CheckBox2")->isChecked());
        QCOMPARE(list->field(), QStringLiteral("nome"));
        QCOMPARE(searches.count(), 0);
        QCOMPARE(p.statement(), before);
        // Hidden again: the next keystroke is a plain search.
        p.typeText(p.edit, QStringLiteral("a"));
        QCOMPARE(p.statement(), ran({lookup::Query::Prefix, {"bea%", "bea%"}}));
        QCOMPARE(p.statement().sql, prefixSql);
    }

    // Typing while a theme is chosen: the chooser goes back to "Todos" without
    // listing the whole dictionary, and the search covers every theme.
    void typingResetsTheThemeChooser()
    {
        Program p;
        QVERIFY(p.start());
        auto* chooser = p.child<QComboBox>("ComboBox1");
        chooser->setCurrentIndex(2); // Concreto
        Q_EMIT chooser->activated(2);
        QCOMPARE(p.statement().sql, themeSql);
        QStringList opened;
        QObject::connect(rowsOf(p.dm, "lookup"), &Dataset::rowsReset, [&] {
            if (p.dm->isLookupOpen()) opened.append(rowsOf(p.dm, "lookup")->sql());
        });
        p.typeText(p.edit, QStringLiteral("a"));
        QCOMPARE(chooser->currentIndex(), 0);
        QCOMPARE(opened, QStringList{prefixSql});
        QCOMPARE(p.listed(), (QStringList{"ábaco", "Ábside", "Andaime", "Argamassa"}));
    }

    // While the search box has the focus: Down/Up and Page Down/Up move the
    // current entry, Enter shows it. The text and the list stay as they are.
    void keyboardMovesTheCurrentEntry_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");
        using K = QList<int>;
        QTest::newRow("down") << K{Qt::Key_Down} << 1;
        QTest::newRow("down twice") << K{Qt::Key_Down, Qt::Key_Down} << 2;
        QTest::newRow("up at the top") << K{Qt::Key_Up} << 0;
        QTest::newRow("down and up") << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1;
        const int last = int(entries().size()) - 1;
        QTest::newRow("down at the bottom") << K(last + 2, Qt::Key_Down) << last;
        QTest::newRow("page down to the end") << K{Qt::Key_PageDown} << last;
        QTest::newRow("page up to the top") << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp} << 0;
    }

    void keyboardMovesTheCurrentEntry()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        Program p;
        QVERIFY(p.start());
        p.edit->setFocus();
        p.erase();
        const Ran listed = p.statement();
        for (int key : keys)
            QTest::keyClick(p.edit, Qt::Key(key));
        QCOMPARE(p.dm->currentRow(), row);
        QCOMPARE(p.child<QListView>("DBGrid1")->currentIndex().row(), row);
        QCOMPARE(p.child<QLabel>("DBText1")->text(), p.current("nome"));
        QCOMPARE(p.edit->text(), QString());
        QCOMPARE(p.statement(), listed);
    }

    void pageKeysMoveByThePageOfTheList()
    {
        Program p;
        QVERIFY(p.start());
        auto* grid = p.child<QListView>("DBGrid1");
        grid->setFixedHeight(3 * grid->sizeHintForRow(0) + 5); // three whole rows
        p.erase();
        QTest::keyClick(p.edit, Qt::Key_PageDown);
        QCOMPARE(p.dm->currentRow(), 3);
        QTest::keyClick(p.edit, Qt::Key_PageDown);
        QCOMPARE(p.dm->currentRow(), 6);
        QTest::keyClick(p.edit, Qt::Key_PageUp);
        QCOMPARE(p.dm->currentRow(), 3);
    }

    void enterShowsTheCurrentEntry()
    {
        Program p;
        QVERIFY(p.start());
        p.typeText(p.edit, QStringLiteral("vi"));
        QTest::keyClick(p.edit, Qt::Key_Down);
        p.click("SpeedButton29"); // home
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel6"));
        QTest::keyClick(p.edit, Qt::Key_Return);
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel2"));
        QCOMPARE(p.child<QLabel>("DBText1")->text(), QStringLiteral("Viga metálica"));
        QCOMPARE(p.edit->text(), QStringLiteral("vi"));
    }

    void shortcutsFocusTheSearchBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+L") << int(Qt::Key_L);
        QTest::newRow("Ctrl+F") << int(Qt::Key_F);
    }

    void shortcutsFocusTheSearchBox()
    {
        QFETCH(int, key);
        Program p;
        QVERIFY(p.start());
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window));
        p.typeText(p.edit, QStringLiteral("viga"));
        auto* grid = p.child<QListView>("DBGrid1");
        grid->setFocus();
        QVERIFY(!p.edit->hasFocus());
        QTest::keyClick(grid, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(p.edit->hasFocus());
        QCOMPARE(p.edit->selectedText(), QStringLiteral("viga"));
        // Typing now replaces the whole text.
        p.typeText(p.edit, QStringLiteral("t"));
        QCOMPARE(p.edit->text(), QStringLiteral("t"));
    }
};

QTEST_MAIN(TestSearch)
#include "test_search.moc"
