// Browsing: letters, themes with TextToSlug, next and previous, the home
// button, the "Você sabia?" box and which panel is in front after each event.

#include "app/startup.h"
#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"
#include "support/fixture.h"
#include "support/program.h"
#include "widgets/controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Nine entries shaped to the browse cases: "Xisto" has a capital slug, one entry has an empty
// slug, three share the theme "concreto", and only andaime and betoneira name a picture, so they
// are the only candidates for "Você sabia?".
QList<dictionary::Entry> entries()
{
    using E = dictionary::Entry;
    return {
        E{"andaime", "Andaime", "Estrutura provisória.", "", "", "seguranca-do-trabalho",
          "andaime.jpg", ""},
        E{"argamassa", "Argamassa", "Mistura de cimento e areia.", "", "", "concreto", "", ""},
        E{"betoneira", "Betoneira", "Máquina de misturar concreto.", "", "",
          "maquinas-da-construcao-civil", "betoneira.png", ""},
        E{"cupula", "Cúpula", "Cobertura em meia esfera.", "", "", "arquitetura-eclesiastica", "",
          ""},
        E{"degrau", "Degrau", "Plano de uma escada.", "", "", "escadas", "", ""},
        E{"", "Sem slug", "Entrada sem slug.", "", "", "concreto", "", ""},
        E{"telha", "Telha", "Peça que cobre o telhado.", "", "", "telhado", "", ""},
        E{"viga", "Viga", "Peça estrutural horizontal.", "", "", "concreto", "", ""},
        E{"Xisto", "Xisto", "Rocha; o slug tem maiúscula.", "", "", "", "", ""},
    };
}

// The program on the entries above, started with a grey sem-imagem picture next to whatever
// pictures the test added before start.
struct Program : ProgramFixture
{
    // Stops with false at the first failure, before launching on a database that was not created.
    bool start(const QList<dictionary::Entry>& list = entries())
    {
        if (!installation->createDatabase(list)) return false;
        // Added on every start, after any pictures the test put in the installation beforehand, as
        // didYouKnow does with andaime.
        installation->addPicture(QStringLiteral("sem-imagem"), "PNG", {10, 10}, Qt::gray);
        installation->writeSettings();
        return launch();
    }

    // What choosing an item of the drop-down list does.
    void chooseTheme(int item) const
    {
        // setCurrentIndex alone emits no activated signal, so the signal is emitted by hand to run
        // the program's handler as a user's choice would.
        auto* chooser = child<QComboBox>(QStringLiteral("ComboBox1"));
        chooser->setCurrentIndex(item);
        Q_EMIT chooser->activated(item);
    }

    QStringList slugs() const
    {
        QStringList out;
        const Dataset* q = rowsOf(dm, "lookup");
        for (int r = 0; r < q->recordCount(); ++r)
            out.append(q->value(r, q->fieldIndex(QStringLiteral("slug"))));
        return out;
    }

    QString current() const { return dm->currentEntry().value(QStringLiteral("slug")); }
};

// Samples the middle of the shown picture: for a 40×20 image that is pixel (20, 10).
QRgb centrePixel(const ImageBox* box)
{
    const QImage image = box->picture().toImage();
    // A null picture reads as 0, so "no picture" compares equal between rounds.
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

class TestBrowse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so every start writes its settings to the test location.
    void initTestCase() { useTestSettingsLocation(); }

    // Each theme label must turn into the slug at the same position, then the edge cases of upper
    // case, accents, trimming and letters outside the table.
    void textToSlug_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("slug");
        const QStringList slugs = {"arquitetura-eclesiastica",
                                   "concreto",
                                   "escadas",
                                   "ferramentas-da-construcao-civil",
                                   "instalacoes-hidraulicas",
                                   "maquinas-da-construcao-civil",
                                   "seguranca-do-trabalho",
                                   "telhado"};
        const QStringList labels = lookup::themeItems().mid(1);
        QCOMPARE(labels.size(), slugs.size());
        for (int i = 0; i < labels.size(); ++i)
            QTest::newRow(qPrintable(labels.at(i))) << labels.at(i) << slugs.at(i);
        QTest::newRow("ASCII capitals") << "CONCRETO ARMADO"
                                        << "concreto-armado";
        // Only ASCII capitals are lowered: "ÁGUA" keeps its Á while GUA becomes "gua".
        QTest::newRow("capital accented letters stay") << "ÁGUA ÇÉU"
                                                       << "Água-ÇÉu";
        QTest::newRow("every small accent") << "áàãâä éèêë íìïî óòõôö úùüû ç ñ ýÿ"
                                            << "aaaaa-eeee-iiii-ooooo-uuuu-c-n-yy";
        QTest::newRow("ends trimmed after the hyphens") << "\tTelhado\n"
                                                        << "telhado";
        // Blanks become hyphens before the trim, so outer blanks stay as hyphens.
        QTest::newRow("outer blanks") << " Escadas "
                                      << "-escadas-";
        // Letters outside the accent table pass through unchanged; only the blanks become hyphens.
        QTest::newRow("other letters untouched") << "Œuvre ø ß"
                                                 << "Œuvre-ø-ß";
    }

    void textToSlug()
    {
        QFETCH(QString, label);
        QFETCH(QString, slug);
        QCOMPARE(lookup::TextToSlug(label), slug);
    }

    // Checks that all 26 letter buttons set the same query kind, with the button's text followed
    // by "%" as the single value, e.g. "A%".
    void lettersShareOneHandler()
    {
        Program p;
        QVERIFY(p.start());
        const QList<QToolButton*> buttons =
            p.child(QStringLiteral("Panel3"))->findChildren<QToolButton*>();
        QCOMPARE(buttons.size(), 26);
        for (QToolButton* b : buttons) {
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(p.dm->lookupQuery(), lookup::Query::Letter);
            QCOMPARE(p.dm->lookupValues(), QVariantList{b->text() + QStringLiteral("%")});
        }
    }

    // Row names give the letter each button stands for; "Z" has no entry, so the no-match case is
    // covered.
    void letters_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("slugs");
        QTest::newRow("A lists small a") << "SpeedButton1" << QStringList{"andaime", "argamassa"};
        QTest::newRow("X matches a capital slug") << "SpeedButton24" << QStringList{"Xisto"};
        QTest::newRow("Z has no entry") << "SpeedButton26" << QStringList{};
    }

    // Types "tel" and picks a theme first, so the test can tell that a letter replaces neither the
    // search text nor the chosen theme.
    void letters()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, slugs);
        Program p;
        QVERIFY(p.start());
        auto* edit = p.child<QLineEdit>(QStringLiteral("Edit1"));
        p.typeText(edit, QStringLiteral("tel"));
        p.chooseTheme(3);
        p.click(button);
        QCOMPARE(p.slugs(), slugs);
        // The search text and the theme chooser stay as they were.
        QCOMPARE(edit->text(), QStringLiteral("tel"));
        QCOMPARE(p.child<QComboBox>(QStringLiteral("ComboBox1"))->currentIndex(), 3);
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel2"));
        // No match shows an empty entry, not the search's "Nada encontrado".
        if (slugs.isEmpty()) {
            QCOMPARE(p.child<QLabel>(QStringLiteral("DBText1"))->text(), QString());
            QCOMPARE(p.child<QLabel>(QStringLiteral("Label5"))->text(), QString());
            QCOMPARE(p.child<QListView>(QStringLiteral("DBGrid1"))->model()->rowCount(), 0);
        }
    }

    // The theme chooser as laid out, its list opened and an item picked by a
    // click, as the user does.
    void themeChooserDropDown()
    {
        Program p;
        QVERIFY(p.start());
        auto* chooser = p.child<QComboBox>(QStringLiteral("ComboBox1"));
        QCOMPARE(chooser->geometry(), QRect(16, 176, 272, 26));
        QVERIFY(!chooser->isEditable());
        QCOMPARE(chooser->currentText(), QStringLiteral("Todos"));
        // Opens the real list so the items' text and height are checked as drawn, not only in the
        // model.
        chooser->showPopup();
        QAbstractItemView* list = chooser->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        QCOMPARE(list->model()->rowCount(), lookup::themeItems().size());
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex item = list->model()->index(row, 0);
            QCOMPARE(item.data().toString(), lookup::themeItems().at(row));
            QCOMPARE(list->visualRect(item).height(), 20);
        }
        // Row 2 is "Concreto"; the click goes to the centre of its rectangle in the viewport's
        // coordinates, as a mouse would.
        const QRect concreto = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, concreto.center());
        QVERIFY(!list->window()->isVisible());
        QCOMPARE(chooser->currentText(), QStringLiteral("Concreto"));
        QCOMPARE(p.slugs(), (QStringList{"", "argamassa", "viga"}));
    }

    // Items index themeItems(): 2 is "Concreto", 6 the machines theme, 4 a theme no entry uses.
    void themes_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("slugs");
        QTest::newRow("Concreto") << 2 << QStringList{"", "argamassa", "viga"};
        QTest::newRow("Máquinas da construção civil") << 6 << QStringList{"betoneira"};
        QTest::newRow("Ferramentas (no entry)") << 4 << QStringList{};
        // "Todos": the whole dictionary but the entry with an empty slug.
        QTest::newRow("Todos") << 0 << QStringList{"Xisto",  "andaime", "argamassa", "betoneira",
                                                   "cupula", "degrau",  "telha",     "viga"};
    }

    // The search text "viga" is typed first to check that choosing a theme keeps it.
    void themes()
    {
        QFETCH(int, item);
        QFETCH(QStringList, slugs);
        Program p;
        QVERIFY(p.start());
        auto* edit = p.child<QLineEdit>(QStringLiteral("Edit1"));
        p.typeText(edit, QStringLiteral("viga"));
        p.chooseTheme(item);
        const QString label = lookup::themeItems().at(item);
        // Item 0 runs the all-themes query with no values; any other item runs the theme query on
        // its label's slug, e.g. "Concreto" gives "concreto".
        QCOMPARE(p.dm->lookupQuery(), item == 0 ? lookup::Query::AllThemes : lookup::Query::Theme);
        QCOMPARE(p.dm->lookupValues(),
                 item == 0 ? QVariantList{} : QVariantList{lookup::TextToSlug(label)});
        QCOMPARE(p.slugs(), slugs);
        QCOMPARE(edit->text(), QStringLiteral("viga")); // the search text stays
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel2"));
    }

    void nextAndPrevious()
    {
        Program p;
        QVERIFY(p.start());
        p.chooseTheme(2); // "", argamassa, viga
        // The spy is made after the theme is loaded, so it counts only moves between rows.
        QSignalSpy moves(rowsOf(p.dm, "lookup"), &Dataset::dataChanged);
        auto* term = p.child<QLabel>(QStringLiteral("DBText1"));
        // At row 0 previous neither moves the row nor emits dataChanged.
        p.click(QStringLiteral("SpeedButton32")); // previous at the first row
        QCOMPARE(p.dm->currentRow(), 0);
        QCOMPARE(moves.count(), 0);
        p.click(QStringLiteral("SpeedButton27"));
        p.click(QStringLiteral("SpeedButton27"));
        QCOMPARE(p.current(), QStringLiteral("viga"));
        QCOMPARE(term->text(), QStringLiteral("Viga"));
        QCOMPARE(moves.count(), 2);
        // A third next from row 2 stays on viga and emits nothing, so the count stays at 2.
        p.click(QStringLiteral("SpeedButton27")); // next at the last row: no wrap-around
        QCOMPARE(p.current(), QStringLiteral("viga"));
        QCOMPARE(moves.count(), 2);
        p.click(QStringLiteral("SpeedButton32"));
        QCOMPARE(p.current(), QStringLiteral("argamassa"));
        QCOMPARE(term->text(), QStringLiteral("Argamassa"));
        // The list's selection follows the move back to row 1.
        QCOMPARE(p.child<QListView>(QStringLiteral("DBGrid1"))->currentIndex().row(), 1);
    }

    // Which panel is in front after each event, in one session.
    void panelInFront()
    {
        Program p;
        QVERIFY(p.start());
        struct Step
        {
            const char* what;
            std::function<void()> act;
            const char* front;
        };
        auto* edit = p.child<QLineEdit>(QStringLiteral("Edit1"));
        // The steps run in order in one session, so each one starts where the last left off: the
        // theme puts row 0 current, next goes to 1, previous returns to 0, and the last previous
        // finds nothing to move, leaving Panel6 in front.
        const Step steps[] = {
            {"start", [] {}, "Panel6"},
            {"keystroke", [&] { p.typeText(edit, QStringLiteral("a")); }, "Panel2"},
            {"home", [&] { p.click(QStringLiteral("SpeedButton29")); }, "Panel6"},
            {"letter", [&] { p.click(QStringLiteral("SpeedButton20")); }, "Panel2"},
            {"home", [&] { p.click(QStringLiteral("SpeedButton29")); }, "Panel6"},
            {"theme", [&] { p.chooseTheme(2); }, "Panel2"},
            {"home", [&] { p.click(QStringLiteral("SpeedButton29")); }, "Panel6"},
            {"next", [&] { p.click(QStringLiteral("SpeedButton27")); }, "Panel2"},
            {"home", [&] { p.click(QStringLiteral("SpeedButton29")); }, "Panel6"},
            {"previous", [&] { p.click(QStringLiteral("SpeedButton32")); }, "Panel2"},
            {"home", [&] { p.click(QStringLiteral("SpeedButton29")); }, "Panel6"},
            // At the first row nothing moves, so nothing is shown.
            {"previous at the top", [&] { p.click(QStringLiteral("SpeedButton32")); }, "Panel6"},
            {"refresh Você sabia?", [&] { p.click(QStringLiteral("SpeedButton37")); }, "Panel6"},
            {"list click", [&] { p.clickRow("DBGrid1", 1); }, "Panel2"},
        };
        // QVERIFY2 reports the failing step's name.
        for (const Step& s : steps) {
            s.act();
            QVERIFY2(p.panelInFront() == QLatin1String(s.front), s.what);
        }
    }

    // The home button changes neither the "Você sabia?" entry nor the list.
    void homeChangesNothingElse()
    {
        Program p;
        QVERIFY(p.start());
        // Theme then next leaves argamassa current, so the test can see whether home moves the
        // row.
        p.chooseTheme(2);
        p.click(QStringLiteral("SpeedButton27"));
        const QString shown = p.child<QLabel>(QStringLiteral("Label11"))->text();
        // Made after the move, so any dataChanged counted comes from the home button.
        QSignalSpy moves(rowsOf(p.dm, "lookup"), &Dataset::dataChanged);
        p.click(QStringLiteral("SpeedButton29"));
        QCOMPARE(p.child<QLabel>(QStringLiteral("Label11"))->text(), shown);
        QCOMPARE(p.current(), QStringLiteral("argamassa"));
        QCOMPARE(moves.count(), 0);
    }

    // Only entries with a picture name come up; the picture is the file named
    // by imagem less its extension, and a missing file keeps the last picture.
    void didYouKnow()
    {
        // The red andaime picture is added before start so it is in the installation at launch;
        // betoneira.png has no file.
        Program p;
        // Entries without imagem never come up; "betoneira.png" has no file.
        p.installation->addPicture(QStringLiteral("andaime"), "PNG", {40, 20}, Qt::red);
        QVERIFY(p.start());
        auto* term = p.child<QLabel>(QStringLiteral("Label11"));
        auto* definition = p.child<QLabel>(QStringLiteral("Label12"));
        auto* picture = p.child<ImageBox>(QStringLiteral("Image3"));
        QSet<QString> seen;
        // Starts from the picture the start already shows, which is 0 if no picture was shown.
        QRgb last = centrePixel(picture);
        // The start shows one already: a hit on andaime shows red; a hit on
        // betoneira first leaves the box without a picture.
        for (int i = 0; i < 60; ++i) {
            if (i > 0) p.click(QStringLiteral("SpeedButton37"));
            seen.insert(term->text());
            if (term->text() == QLatin1String("Andaime")) {
                QCOMPARE(definition->text(), QStringLiteral("Estrutura provisória."));
                // A red 40×20 picture is red at its centre.
                QCOMPARE(centrePixel(picture), QColor(Qt::red).rgb());
            } else {
                QCOMPARE(term->text(), QStringLiteral("Betoneira"));
                QCOMPARE(definition->text(), QStringLiteral("Máquina de misturar concreto."));
                // The missing betoneira picture leaves the previous round's picture in place.
                QCOMPARE(centrePixel(picture), last);
            }
            last = centrePixel(picture);
            // The picture dataset must be closed again after each fill.
            QVERIFY(!rowsOf(p.dm, "picture")->isOpen()); // open only while the box is filled
        }
        QCOMPARE(seen, (QSet<QString>{"Andaime", "Betoneira"}));
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel6"));
    }

    // With no entry naming a picture, nothing can come up: the term stays empty and the box has no
    // picture.
    void didYouKnowWithoutPictures()
    {
        Program p;
        QList<dictionary::Entry> list = entries();
        for (auto& e : list)
            e.imagem.clear();
        QVERIFY(p.start(list));
        QCOMPARE(p.child<QLabel>(QStringLiteral("Label11"))->text(), QString());
        QVERIFY(p.child<ImageBox>(QStringLiteral("Image3"))->picture().isNull());
    }
};

// QTEST_MAIN supplies the application and main; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestBrowse)
#include "test_browse.moc"
