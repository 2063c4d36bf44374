// The entry panel: what it shows for each kind of entry, the definition's
// type size buttons and the picture viewer.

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

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Kind = platform::ScriptedPlatform::Kind;
namespace {

// Each picture file has a colour of its own, so the panel shows which one it loaded.
const QColor stemColour(0, 128, 0);
const QColor slugColour(0, 0, 160);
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
    };
}

struct Program : ProgramFixture
{
    bool start()
    {
        if (!installation->createDatabase(displayEntries())) return false;
        installation->writeSettings();
        installation->addPicture(QStringLiteral("viga-foto"), "PNG", {40, 30}, stemColour);
        installation->addPicture(QStringLiteral("viga"), "PNG", {40, 30}, slugColour);
        installation->addPicture(QStringLiteral("laje"), "PNG", {40, 30}, slugColour);
        installation->addPicture(QStringLiteral("sem-imagem"), "PNG", {40, 30}, noPictureColour);
        installation->addPicture(QStringLiteral("foto"), "JPEG", {40, 30}, stemColour);
        installation->writeFile(QStringLiteral("media/quebrada"), "isto não é uma imagem");
        // A folder named after a slug is not a picture file.
        QDir(installation->path()).mkpath(QStringLiteral("media/pilar"));
        if (!launch()) return false;
        scripted.events.clear();
        return true;
    }
    QString text(const char* label) const { return child<QLabel>(QLatin1String(label))->text(); }
    bool visible(const char* name) const { return child(QLatin1String(name))->isVisibleTo(window); }
    void show(const QString& slug) const
    {
        QVERIFY2(dm->locate(QStringLiteral("slug"), slug), qPrintable(slug));
        QApplication::processEvents();
    }
    bool entryPanelInFront() const { return panelInFront() == QLatin1String("Panel2"); }
};

QColor shownColour(const ImageBox* box)
{
    const QImage image = box->picture().toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

bool near(const QColor& a, const QColor& b)
{
    // JPEG is lossy; a few steps of difference are the same colour.
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) < 8 &&
           std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

} // namespace

class TestEntryDisplay : public QObject
{
    Q_OBJECT
    std::unique_ptr<Program> program;

private Q_SLOTS:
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
        QCOMPARE(entryrules::trimmed(QStringLiteral("\t a b \x01\n")), QStringLiteral("a b"));
        QCOMPARE(entryrules::trimmed(QStringLiteral("\u00A0a\u00A0")),
                 QStringLiteral("\u00A0a\u00A0"));
        QCOMPARE(entryrules::pictureStem(QStringLiteral("viga.jpg")), QStringLiteral("viga"));
        QCOMPARE(entryrules::pictureStem(QStringLiteral(".jpg")), QString());
        QCOMPARE(entryrules::pictureStem(QStringLiteral("x.jpg")), QStringLiteral("x"));
        QCOMPARE(entryrules::creditLine(QStringLiteral(" \t")), QString());
        QCOMPARE(entryrules::creditLine(QStringLiteral(" Ana ")),
                 QStringLiteral("Imagem por:  Ana "));
        QCOMPARE(entryrules::themes().size(), 8);
        for (const auto& t : entryrules::themes())
            QCOMPARE(entryrules::themeLabel(t.slug), std::optional<QString>(t.label));
        QCOMPARE(entryrules::themeLabel(QStringLiteral("Concreto")), std::nullopt);
    }

    void display_data()
    {
        QTest::addColumn<QString>("before"); // entry shown first
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<bool>("pinterest");
        QTest::addColumn<QString>("boxes"); // visible side boxes, top to bottom
        QTest::addColumn<QString>("theme");

        QTest::newRow("picture by imagem, every box")
            << "pilar"
            << "viga" << stemColour << "Imagem por: Equipe Obravix" << true
            << "Panel17 Panel18 Panel19"
            << "Concreto";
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
        p.child(QStringLiteral("Panel6"))->raise();
        QVERIFY(!p.entryPanelInFront());
        p.scripted.events.clear();

        p.show(slug);
        const Dataset* q = rowsOf(p.dm, "lookup");
        QVERIFY(p.entryPanelInFront());
        QCOMPARE(p.text("DBText1"), q->fieldByName(QStringLiteral("nome")));
        QCOMPARE(p.text("Label5"), q->fieldByName(QStringLiteral("significado")));
        QVERIFY2(near(shownColour(p.child<ImageBox>(QStringLiteral("Image1"))), picture),
                 qPrintable(shownColour(p.child<ImageBox>(QStringLiteral("Image1"))).name()));
        QCOMPARE(p.text("Label7"), credit);
        QCOMPARE(p.child(QStringLiteral("SpeedButton44"))->isEnabled(), pinterest);
        QStringList shown;
        int nextTop = 0;
        for (const char* box : {"Panel17", "Panel18", "Panel19"}) {
            if (!p.visible(box)) continue;
            shown << QLatin1String(box);
            QWidget* w = p.child(QLatin1String(box));
            QCOMPARE(w->y(), nextTop);
            nextTop = w->geometry().bottom() + 1;
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), boxes);
        QCOMPARE(p.text("Label17"), theme);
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
        QVERIFY(
            rerun(rowsOf(p.dm, "lookup"), QStringLiteral("SELECT * FROM verbetes ORDER BY slug")));
    }

    void fontSize_data()
    {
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
        p.window->resize(1214, 725);
        QApplication::processEvents();
        for (const auto& b : buttons) {
            auto* button = p.child<QToolButton>(QLatin1String(b.name));
            QCOMPARE(button->text(), QLatin1String(b.caption));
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
        QTimer::singleShot(0, p.window, [&] {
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
        QVERIFY(!viewer->isVisible());
        if (!opens) return;
        QCOMPARE(shownTerm, term);
        QCOMPARE(shownCredit, credit);
        QVERIFY(near(shownPicture, picture));
        // The background follows the tool bar's colour.
        QCOMPARE(background, formlook::color(p.child(QStringLiteral("Panel4"))));
        QCOMPARE(size, QSize(819, 577));
        QVERIFY(frameless);
    }
};

QTEST_MAIN(TestEntryDisplay)
#include "test_entrydisplay.moc"
