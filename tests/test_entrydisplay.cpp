// The entry panel: what it shows for each kind of entry, the terms a
// definition names as links to follow, the definition's type size buttons
// and the picture viewer.

#include "app/forms.h"
#include "app/startup.h"
#include "data/dataset.h"
#include "data/dictionary.h"
#include "data/entryrules.h"
#include "dialogs/pictureviewer.h"
#include "mainwindow/formlook.h"
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"
#include "support/fixture.h"
#include "support/program.h"
#include "widgets/controls.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

using Kind = platform::ScriptedPlatform::Kind;
namespace {

// Each picture file has a colour of its own, so the panel shows which one it loaded.
const QColor stemColour(0, 128, 0);
// Files named after an entry's slug get this colour and files named after the stem of its imagem
// field get stemColour, so a test can tell which of the two the panel or the viewer loaded.
const QColor slugColour(0, 0, 160);
// The sem-imagem file gets its own colour, so a test can tell when neither a stem-named nor a
// slug-named file was used.
const QColor noPictureColour(200, 200, 200);

QList<dictionary::Entry> displayEntries()
{
    // slug, nome, significado, sinonimos, ingles, tema, imagem, copyright
    return {
        {"viga", "Viga", "Peça estrutural horizontal.", "Trave", "Beam", "concreto",
         "viga-foto.jpg", "Equipe Obravix"},
        {"pilar", "Pilar", "Elemento vertical.", "", "", "", "", ""},
        {"laje", "Laje", "Placa de concreto.", " ", "Slab", "concreto ", "outra.png", "   "},
        {"escada", "Escada", "Degraus em sequência.", "", "Stairs", "escadas", "", ""},
        {"telha", "Telha", "Peça do telhado.", "Telhão", "", "telhado", "inexistente.png", ""},
        {"broken", "Quebrada", "Arquivo que não é imagem.", "", "", "", "quebrada.jpg", "Fulano"},
        {"cupula", "Cúpula", "Meia esfera.", "", "", "Arquitetura-eclesiastica", "", ""},
        {"jpeg", "Foto", "Imagem JPEG sem extensão.", "", "", "", "foto.jpg", ""},
        // Definitions naming other entries: markup that must show as typed,
        // a longer term over its first word, the entry's own term, a term
        // named twice, two entries with one slug.
        {"sinais", "Sinais",
         "Use <b>negrito</b> & \"aspas\" &amp; a < b > c\nlinha 2  com  dois espaços; ver Pilar e "
         "viga metálica.",
         "", "", "", "", ""},
        {"viga-metalica", "Viga metálica",
         "Viga de aço; toda viga metálica pesa menos que a viga de concreto.", "", "", "", "", ""},
        {"caixa", "Caixa", "Recipiente.", "", "", "", "", ""},
        {"caixa", "Caixa d'água", "Reservatório elevado.", "", "", "", "", ""},
        {"reservatorio", "Reservatório", "Ver caixa d’agua e caixa.", "", "", "", "", ""},
    };
}

// A link as the definition label shows it: its text, its target, and where
// its first character is in the label's text document.
struct ShownLink
{
    // The link's text joined across fragments, so a link split into several fragments reads as one
    // phrase.
    QString text;
    QString target;
    // A character offset in the label's QTextDocument, not in the label's own text; pointOf uses
    // it to find the block and the line.
    int position = 0;
};

// findChild returns nullptr when the label has no text document, and linksShown relies on that to
// report no links.
QTextDocument* documentOf(QLabel* label)
{
    return label->findChild<QTextDocument*>();
}

// Walks every fragment of every block and keeps only those whose format is an anchor. Touching
// fragments with the same href are joined: fragments "viga " at 40 and "metálica" at 45, both with
// one target, give one link "viga metálica" at 40.
QList<ShownLink> linksShown(QLabel* label)
{
    QList<ShownLink> links;
    const QTextDocument* document = documentOf(label);
    // A label with no document has no links, so the caller gets an empty list rather than a crash.
    if (!document) return links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isAnchor()) continue;
            const QString target = f.charFormat().anchorHref();
            // Only a fragment that starts exactly where the previous link ends, and has the same
            // target, is joined to it; two mentions of one target with text between them stay as
            // two links.
            if (!links.isEmpty() && links.last().target == target &&
                links.last().position + links.last().text.size() == f.position())
                links.last().text += f.text();
            else
                links.append({f.text(), target, f.position()});
        }
    }
    return links;
}

// The middle of a link's first character, in the label, where a click lands.
QPoint pointOf(QLabel* label, const ShownLink& link)
{
    QTextDocument* document = documentOf(label);
    const QTextBlock block = document->findBlock(link.position);
    const QTextLayout* layout = block.layout();
    const int at = link.position - block.position();
    const QTextLine line = layout->lineForTextPosition(at);
    // Takes the midpoint between the cursor positions before and after the first character, so the
    // click lands inside the glyph and not on the boundary it shares with the previous character.
    const qreal x = (line.cursorToX(at) + line.cursorToX(at + 1)) / 2;
    // The line's y is relative to its block layout, so the layout's own position is added to get
    // document coordinates.
    const QPointF inDocument = layout->position() + QPointF(x, line.y() + line.height() / 2);
    // Shifts by the contents rectangle so the point is in label coordinates, which is what
    // QTest::mouseClick expects.
    return label->contentsRect().topLeft() + inDocument.toPoint();
}

// Every database row, settings and media file is put in place before launch(). The events recorded
// while starting are then cleared, so tests count only the events they cause.
struct Program : ProgramFixture
{
    bool start()
    {
        if (!installation->createDatabase(displayEntries())) return false;
        installation->writeSettings();
        // The stem of viga's imagem "viga-foto.jpg"; viga also has a slug-named file in
        // slugColour, so the two lookups can be told apart.
        installation->addPicture(QStringLiteral("viga-foto"), "PNG", {40, 30}, stemColour);
        installation->addPicture(QStringLiteral("viga"), "PNG", {40, 30}, slugColour);
        // laje's imagem "outra.png" has no file, so only this slug-named file can supply its
        // picture.
        installation->addPicture(QStringLiteral("laje"), "PNG", {40, 30}, slugColour);
        installation->addPicture(QStringLiteral("sem-imagem"), "PNG", {40, 30}, noPictureColour);
        // Written as JPEG data for the jpeg entry, whose imagem stem is "foto"; the near()
        // tolerance absorbs the lossy colour.
        installation->addPicture(QStringLiteral("foto"), "JPEG", {40, 30}, stemColour);
        // Text content, so loading it as a picture fails and the broken entry must fall back to
        // the no-picture image without a message.
        installation->writeFile(QStringLiteral("media/quebrada"), "isto não é uma imagem");
        // A folder named after a slug is not a picture file.
        QDir(installation->path()).mkpath(QStringLiteral("media/pilar"));
        if (!launch()) return false;
        scripted.events.clear();
        return true;
    }
    QString text(const char* label) const { return child<QLabel>(QLatin1String(label))->text(); }
    // isVisibleTo(window) answers from the widget's own hidden state, so the result does not
    // depend on whether the main window is on screen.
    bool visible(const char* name) const { return child(QLatin1String(name))->isVisibleTo(window); }
    void show(const QString& slug) const
    {
        // locate moves to the first row with that slug; processEvents lets the panel update before
        // the caller reads it.
        QVERIFY2(dm->locate(QStringLiteral("slug"), slug), qPrintable(slug));
        QApplication::processEvents();
    }
    bool entryPanelInFront() const { return panelInFront() == QLatin1String("Panel2"); }
};

QColor shownColour(const ImageBox* box)
{
    const QImage image = box->picture().toImage();
    // Samples the centre pixel, (20, 15) for a 40×30 picture. An empty picture gives an invalid
    // QColor, which near() never matches.
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

bool near(const QColor& a, const QColor& b)
{
    // JPEG is lossy; a few steps of difference are the same colour.
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) < 8 &&
           std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

} // namespace

// One Program is started in initTestCase and shared by all test functions, so state such as the
// shown entry or the font size carries from one test to the next. Tests that need an entry show it
// first, and fontSize presses A before counting presses.
class TestEntryDisplay : public QObject
{
    Q_OBJECT
    std::unique_ptr<Program> program;

private Q_SLOTS:
    // The settings location is redirected and the fonts are loaded before the program is created,
    // so neither start() nor the font checks read the user's real setup.
    void initTestCase()
    {
        useTestSettingsLocation();
        Startup::loadFonts();
        program = std::make_unique<Program>();
        QVERIFY(program->start());
    }

    void cleanupTestCase() { program.reset(); }

    void rules()
    {
        // \x01 and the tab and newline are stripped like spaces, while the no-break spaces in the
        // next case are kept.
        QCOMPARE(entryrules::trimmed(QStringLiteral("\t a b \x01\n")), QStringLiteral("a b"));
        QCOMPARE(entryrules::trimmed(QStringLiteral("\u00A0a\u00A0")),
                 QStringLiteral("\u00A0a\u00A0"));
        QCOMPARE(entryrules::pictureStem(QStringLiteral("viga.jpg")), QStringLiteral("viga"));
        // A name that is only an extension has an empty stem.
        QCOMPARE(entryrules::pictureStem(QStringLiteral(".jpg")), QString());
        QCOMPARE(entryrules::pictureStem(QStringLiteral("x.jpg")), QStringLiteral("x"));
        QCOMPARE(entryrules::creditLine(QStringLiteral(" \t")), QString());
        // Inner blanks are kept: the prefix's own space plus Ana's leading space gives two spaces,
        // and her trailing space stays.
        QCOMPARE(entryrules::creditLine(QStringLiteral(" Ana ")),
                 QStringLiteral("Imagem por:  Ana "));
        QCOMPARE(entryrules::themes().size(), 8);
        for (const auto& t : entryrules::themes())
            QCOMPARE(entryrules::themeLabel(t.slug), std::optional<QString>(t.label));
        // Lookup is by exact slug, so a capitalised spelling finds no theme.
        QCOMPARE(entryrules::themeLabel(QStringLiteral("Concreto")), std::nullopt);
    }

    void display_data()
    {
        // Showing another entry first lets a row check what the panel keeps from it, such as the
        // theme label when the new entry's theme is blank or unknown.
        QTest::addColumn<QString>("before"); // entry shown first
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<QString>("credit");
        // In these rows SpeedButton44 is enabled exactly when the imagem field is non-empty,
        // whether or not its file exists: telha and broken are enabled, pilar and cupula are not.
        QTest::addColumn<bool>("pinterest");
        QTest::addColumn<QString>("boxes"); // visible side boxes, top to bottom
        QTest::addColumn<QString>("theme");

        QTest::newRow("picture by imagem, every box")
            << "pilar"
            << "viga" << stemColour << "Imagem por: Equipe Obravix" << true
            << "Panel17 Panel18 Panel19"
            << "Concreto";
        // pilar's theme is empty, so the label still reads Concreto from viga, shown just before.
        QTest::newRow("no picture, a folder named after the slug, no boxes")
            << "viga"
            << "pilar" << noPictureColour << "" << false << ""
            << "Concreto";
        // Blank synonyms hide their box; a blank-only copyright is no credit; the
        // theme slug with a trailing blank shows the box and keeps the old label.
        QTest::newRow("picture by slug, blanks, theme with trailing blank")
            << "escada"
            << "laje" << slugColour << "" << true << "Panel18 Panel19"
            << "Escadas";
        QTest::newRow("missing imagem file and no slug file")
            << "viga"
            << "telha" << noPictureColour << "" << true << "Panel17 Panel19"
            << "Telhado";
        QTest::newRow("unreadable picture file")
            << "viga"
            << "broken" << noPictureColour << "Imagem por: Fulano" << true << ""
            << "Concreto";
        // "Arquitetura-eclesiastica" matches no theme slug, so the box shows but the label stays
        // "Escadas" from escada.
        QTest::newRow("theme slugs match case-sensitively")
            << "escada"
            << "cupula" << noPictureColour << "" << false << "Panel19"
            << "Escadas";
        QTest::newRow("picture format from the content") << "viga"
                                                         << "jpeg" << stemColour << "" << true << ""
                                                         << "Concreto";
    }

    void display()
    {
        QFETCH(QString, before);
        QFETCH(QString, slug);
        QFETCH(QColor, picture);
        QFETCH(QString, credit);
        QFETCH(bool, pinterest);
        QFETCH(QString, boxes);
        QFETCH(QString, theme);
        Program& p = *program;
        p.show(before);
        // Raising Panel6 puts the entry panel behind it, so the check after show() proves that
        // showing an entry brings the panel back to the front.
        p.child(QStringLiteral("Panel6"))->raise();
        QVERIFY(!p.entryPanelInFront());
        // Cleared here so the message check at the end sees only what showing this entry produced.
        p.scripted.events.clear();

        p.show(slug);
        // The expected texts come from the same dataset row the panel shows, so the check does not
        // hard-code them.
        const Dataset* q = rowsOf(p.dm, "lookup");
        QVERIFY(p.entryPanelInFront());
        QCOMPARE(p.text("DBText1"), q->fieldByName(QStringLiteral("nome")));
        QCOMPARE(p.window->shownDefinition(), q->fieldByName(QStringLiteral("significado")));
        // On a mismatch the message prints the colour actually shown.
        QVERIFY2(near(shownColour(p.child<ImageBox>(QStringLiteral("Image1"))), picture),
                 qPrintable(shownColour(p.child<ImageBox>(QStringLiteral("Image1"))).name()));
        QCOMPARE(p.text("Label7"), credit);
        QCOMPARE(p.child(QStringLiteral("SpeedButton44"))->isEnabled(), pinterest);
        QStringList shown;
        int nextTop = 0;
        // Visible boxes must stack with no gaps: the first at y 0 and each next one at the
        // previous one's bottom plus one. For laje, Panel18 is at 0 and Panel19 right under it,
        // with hidden Panel17 leaving no space.
        for (const char* box : {"Panel17", "Panel18", "Panel19"}) {
            if (!p.visible(box)) continue;
            shown << QLatin1String(box);
            QWidget* w = p.child(QLatin1String(box));
            QCOMPARE(w->y(), nextTop);
            nextTop = w->geometry().bottom() + 1;
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), boxes);
        QCOMPARE(p.text("Label17"), theme);
        // The synonym and English texts are checked only when their boxes show, since a hidden
        // box's content is not part of the case.
        if (p.visible("Panel17"))
            QCOMPARE(p.text("DBText2"), q->fieldByName(QStringLiteral("sinonimos")));
        if (p.visible("Panel18"))
            QCOMPARE(p.text("DBText3"), q->fieldByName(QStringLiteral("ingles")));
        // Nothing here is worth a box, not even a file that is no picture.
        QVERIFY(p.scripted.eventsOf(Kind::Message).isEmpty());
    }

    void emptyResult()
    {
        Program& p = *program;
        p.show(QStringLiteral("viga"));
        // Reruns the lookup with a slug no row has, so the panel must cope with an empty result:
        // every text blank, the no-picture image, the button disabled and all boxes hidden.
        QVERIFY(rerun(rowsOf(p.dm, "lookup"),
                      QStringLiteral("SELECT * FROM verbetes WHERE slug = ?"),
                      {QStringLiteral("nada")}));
        QApplication::processEvents();
        QVERIFY(p.entryPanelInFront());
        QCOMPARE(p.text("Label5"), QString());
        QCOMPARE(p.text("DBText1"), QString());
        QCOMPARE(p.text("Label7"), QString());
        QVERIFY(near(shownColour(p.child<ImageBox>(QStringLiteral("Image1"))), noPictureColour));
        QVERIFY(!p.child(QStringLiteral("SpeedButton44"))->isEnabled());
        QVERIFY(!p.visible("Panel17"));
        QVERIFY(!p.visible("Panel18"));
        QVERIFY(!p.visible("Panel19"));
        // Puts the full ordered query back, so the tests that follow can still locate every slug.
        QVERIFY(
            rerun(rowsOf(p.dm, "lookup"), QStringLiteral("SELECT * FROM verbetes ORDER BY slug")));
    }

    void fontSize_data()
    {
        // Reading the rows: + goes up one point from 11 to a top of 16, - goes down to a bottom of
        // 9, and = returns to 11. In "down then up", five downs stop at 9 and the + gives 10.
        QTest::addColumn<QString>("presses"); // + is "A+", - is "A-", = is "A"
        QTest::addColumn<int>("points");
        QTest::newRow("start") << "" << 11;
        QTest::newRow("five up reach the top") << "+++++" << 16;
        QTest::newRow("the top holds") << "++++++++" << 16;
        QTest::newRow("two down reach the bottom") << "--" << 9;
        QTest::newRow("the bottom holds") << "-----" << 9;
        QTest::newRow("A resets from above") << "+++=" << 11;
        QTest::newRow("A resets from below") << "--=" << 11;
        QTest::newRow("down then up") << "-----+" << 10;
    }

    void fontSize()
    {
        QFETCH(QString, presses);
        QFETCH(int, points);
        Program& p = *program;
        auto* definition = p.child<QLabel>(QStringLiteral("Label5"));
        // A is pressed first to undo the size left by the previous row, since the window is
        // shared.
        QTest::mouseClick(p.child<QToolButton>(QStringLiteral("SpeedButton48")), Qt::LeftButton);
        QCOMPARE(definition->font().pointSize(), 11);
        // 11 points is the 15 pixels of the design at 96 dots per inch.
        QCOMPARE(QFontInfo(definition->font()).pixelSize(), 15);
        for (const QChar c : presses) {
            const char* button = c == QLatin1Char('+')   ? "SpeedButton47"
                                 : c == QLatin1Char('-') ? "SpeedButton45"
                                                         : "SpeedButton48";
            QTest::mouseClick(p.child<QToolButton>(QLatin1String(button)), Qt::LeftButton);
        }
        QCOMPARE(definition->font().pointSize(), points);
        // The window's stored size must agree with the font the label actually uses.
        QCOMPARE(p.window->definitionFontSize(), points);
    }

    void fontButtons()
    {
        Program& p = *program;
        const struct
        {
            const char* name;
            const char* caption;
            const char* hint;
            int x;
        } buttons[] = {{"SpeedButton47", "A+", "Aumentar fonte", 553},
                       {"SpeedButton48", "A", "Fonte do tamanho padrão", 575},
                       {"SpeedButton45", "A-", "Diminuir fonte", 597}};
        // A fixed window size makes the expected geometries exact. The x values step by 22: 20
        // pixels of button and a 2-pixel gap.
        p.window->resize(1214, 725);
        QApplication::processEvents();
        for (const auto& b : buttons) {
            auto* button = p.child<QToolButton>(QLatin1String(b.name));
            QCOMPARE(button->text(), QLatin1String(b.caption));
            // fromUtf8 because the hints hold non-ASCII letters such as the ã in "padrão".
            QCOMPARE(button->toolTip(), QString::fromUtf8(b.hint));
            QCOMPARE(button->geometry(), QRect(b.x, 282, 20, 20));
        }
    }

    void viewer_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QColor>("picture");

        // The panel shows the imagem-named file, the viewer the slug-named one.
        QTest::newRow("slug file") << "viga" << true << "Viga"
                                   << "Imagem por: Equipe Obravix" << slugColour;
        // Blanks alone make no credit in the panel but do in the viewer.
        QTest::newRow("blank credit") << "laje" << true << "Laje"
                                      << "Imagem por:    " << slugColour;
        QTest::newRow("imagem file only") << "jpeg" << false << ""
                                          << "" << QColor();
        QTest::newRow("folder named after the slug") << "pilar" << false << ""
                                                     << "" << QColor();
        QTest::newRow("no file") << "telha" << false << ""
                                 << "" << QColor();
    }

    void viewer()
    {
        QFETCH(QString, slug);
        QFETCH(bool, opens);
        QFETCH(QString, term);
        QFETCH(QString, credit);
        QFETCH(QColor, picture);
        Program& p = *program;
        p.show(slug);
        PictureViewer* viewer = p.startup->windows().frmImage;
        bool opened = false;
        QString shownTerm, shownCredit;
        QColor shownPicture, background;
        QSize size;
        bool frameless = false;
        // The viewer runs modally, so the click below does not return until it closes. This timer
        // is queued first and so runs inside the viewer's event loop, where it records what the
        // viewer shows and presses Button1 to close it.
        QTimer::singleShot(0, p.window, [&] {
            // When no viewer opened, the timer fires later with no modal widget and leaves opened
            // false.
            if (QApplication::activeModalWidget() != viewer) return;
            opened = true;
            shownTerm = viewer->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            shownCredit = viewer->findChild<QLabel*>(QStringLiteral("Label2"))->text();
            shownPicture = shownColour(viewer->findChild<ImageBox*>(QStringLiteral("Image1")));
            background = viewer->findChild<Shape*>(QStringLiteral("Shape1"))->brushColor();
            size = viewer->size();
            frameless = viewer->windowFlags() & Qt::FramelessWindowHint;
            QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("Button1")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(p.child(QStringLiteral("Image1")), Qt::LeftButton);
        QApplication::processEvents(); // the look above runs now if no viewer opened
        QCOMPARE(opened, opens);
        // Checked for both outcomes: an opened viewer must have closed, and a missing picture must
        // not leave one showing.
        QVERIFY(!viewer->isVisible());
        if (!opens) return;
        QCOMPARE(shownTerm, term);
        QCOMPARE(shownCredit, credit);
        QVERIFY(near(shownPicture, picture));
        // The background follows the tool bar's colour.
        QCOMPARE(background, formlook::color(p.child(QStringLiteral("Panel4"))));
        // The viewer has a fixed size and no frame.
        QCOMPARE(size, QSize(819, 577));
        QVERIFY(frameless);
    }

    // The phrases of a definition that name other entries are links to
    // them; the definition still reads, and copies, exactly as typed.
    void links_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QStringList>("links");   // as shown
        QTest::addColumn<QStringList>("targets"); // the term each one shows
        // The longer term "viga metálica" is linked rather than its first word, and the markup,
        // entities and doubled spaces before it are not links.
        QTest::newRow("markup as typed") << "sinais" << QStringList{"Pilar", "viga metálica"}
                                         << QStringList{"Pilar", "Viga metálica"};
        // The definition names its own term "viga metálica" and then "viga" again; only the first
        // "Viga" is expected as a link.
        QTest::newRow("own term and repeats")
            << "viga-metalica" << QStringList{"Viga"} << QStringList{"Viga"};
        QTest::newRow("one slug, two entries")
            << "reservatorio" << QStringList{"caixa d’agua", "caixa"}
            << QStringList{"Caixa d'água", "Caixa"};
        QTest::newRow("none") << "pilar" << QStringList() << QStringList();
    }

    void links()
    {
        QFETCH(QString, slug);
        QFETCH(QStringList, links);
        QFETCH(QStringList, targets);
        Program& p = *program;
        auto* definition = p.child<QLabel>(QStringLiteral("Label5"));
        p.show(slug);
        const QString typed = p.dm->currentEntry().significado;
        // Both the rendered text and the accessible name must equal the stored definition, so
        // links add no characters.
        QCOMPARE(documentOf(definition)->toPlainText(), typed);
        QCOMPARE(QAccessible::queryAccessibleInterface(definition)->text(QAccessible::Name), typed);
        QStringList shown;
        for (const ShownLink& link : linksShown(definition))
            shown << link.text;
        QCOMPARE(shown, links);
        // Only a definition with links is a stop of the Tab key.
        QCOMPARE(definition->focusPolicy(), links.isEmpty() ? Qt::NoFocus : Qt::TabFocus);

        QGuiApplication::clipboard()->clear();
        // The first action of PopupMenu1 copies the definition; the clipboard is cleared first so
        // an old value cannot pass the check.
        p.child<QMenu>(QStringLiteral("PopupMenu1"))->actions().value(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);

        for (qsizetype i = 0; i < targets.size(); ++i) {
            // Following a link leaves this entry, so it is shown again before each click.
            p.show(slug);
            const ShownLink link = linksShown(definition).value(i);
            QTest::mouseClick(definition, Qt::LeftButton, {}, pointOf(definition, link));
            QApplication::processEvents();
            QCOMPARE(p.text("DBText1"), targets[i]);
            // The followed entry must be current in the data as well as shown, and selected in the
            // list too.
            QCOMPARE(p.dm->currentEntry().nome, targets[i]);
            QCOMPARE(p.selectedEntry(), targets[i]);
            QVERIFY(p.entryPanelInFront());
        }
    }

    // Tab enters the definition at its first link and steps to the next,
    // Shift+Tab at its last; Enter follows the one it is on.
    void linksByKeyboard()
    {
        Program& p = *program;
        auto* definition = p.child<QLabel>(QStringLiteral("Label5"));
        // Key clicks move focus only in the active window, so the test waits for activation first.
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window));
        // The control Tab leaves for the definition.
        auto tabInto = [&] {
            // Walks back along the focus chain to the nearest visible, enabled control that takes
            // Tab focus. The walk stops at the definition itself if there is none.
            QWidget* before = definition->previousInFocusChain();
            while (before != definition && !(before->isVisible() && before->isEnabled() &&
                                             (before->focusPolicy() & Qt::TabFocus)))
                before = before->previousInFocusChain();
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            QVERIFY(definition->hasFocus());
            QCOMPARE(definition->selectedText(), QStringLiteral("caixa d’agua"));
        };
        p.show(QStringLiteral("reservatorio"));
        tabInto();
        // A second Tab stays inside the definition and moves to the next link instead of leaving.
        QTest::keyClick(definition, Qt::Key_Tab);
        QVERIFY(definition->hasFocus());
        QCOMPARE(definition->selectedText(), QStringLiteral("caixa"));
        QTest::keyClick(definition, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(p.text("DBText1"), QStringLiteral("Caixa"));

        // Shift+Tab from the control after it lands on the last link.
        p.show(QStringLiteral("reservatorio"));
        // Walks forward to the next control that takes Tab focus, so Shift+Tab from it enters the
        // definition from below.
        QWidget* after = definition->nextInFocusChain();
        while (after != definition &&
               !(after->isVisible() && after->isEnabled() && (after->focusPolicy() & Qt::TabFocus)))
            after = after->nextInFocusChain();
        after->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(definition->hasFocus());
        QCOMPARE(definition->selectedText(), QStringLiteral("caixa"));

        // reservatorio is still shown because Shift+Tab followed nothing, so tabInto finds its
        // first link again; Return now goes to the other caixa entry.
        tabInto();
        QTest::keyClick(definition, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(p.text("DBText1"), QStringLiteral("Caixa d'água"));
    }
};

// QTEST_MAIN creates the application and runs the private slots as test functions, in declaration
// order, between initTestCase and cleanupTestCase.
QTEST_MAIN(TestEntryDisplay)
#include "test_entrydisplay.moc"
