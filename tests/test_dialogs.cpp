// The configuration dialog with its accent colours and contrast rule, the
// about box and the help button, driven through the running program.

#include "data/database.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/configdialog.h"
#include "dialogs/pictureviewer.h"
#include "mainwindow/formlook.h"
#include "quiz/quizwindow.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"
#include "support/program.h"
#include "support/readability.h"
#include "widgets/controls.h"
#include "widgets/desktopplatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <tuple>

using Kind = platform::ScriptedPlatform::Kind;

namespace {

// lineGrey is also the shapes' line colour when the accent is light, as lookOf below sets.
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor lineGrey(175, 175, 174);
// The layout's dark grey: the lists' dark text, where white would not read.
const QColor listGrey(40, 41, 43);

// The one colour all of them show, or an invalid colour when they differ.
QColor uniform(const QList<QColor>& colors)
{
    // An empty list gives an invalid colour too, so a group with no controls shows "(differ)" in
    // failure output.
    if (colors.isEmpty()) return {};
    for (const QColor& c : colors)
        if (c != colors.first()) return {};
    return colors.first();
}

// What the accent colours and the contrast rule show on the main window.
struct Look
{
    // Each field holds one colour, or an invalid one when the controls of that group disagree.
    // column is Panel1, favouritesColumn is Panel7 and toolBar is Panel4.
    QColor column, favouritesColumn, toolBar, speedButtons, headings, lines, lists;
    // The defaulted comparison checks all seven fields; with toString below, a failing QCOMPARE
    // prints every field.
    bool operator==(const Look&) const = default;
};

// QTest picks up this overload for QCOMPARE on Look and frees the returned string itself.
char* toString(const Look& l)
{
    auto c = [](const QColor& color) {
        return color.isValid() ? color.name() : QStringLiteral("(differ)");
    };
    return QTest::toString(
        QStringLiteral("column %1, favourites %2, tool bar %3, buttons %4, headings %5, "
                       "lines %6, lists %7")
            .arg(c(l.column), c(l.favouritesColumn), c(l.toolBar), c(l.speedButtons), c(l.headings),
                 c(l.lines), c(l.lists)));
}

struct Stored
{
    QString color1, color2;
    bool checkupdate = false;
};

// Reads the raw stored texts. An empty Stored comes back when the store cannot be opened, so
// comparisons against expected texts then fail.
Stored stored()
{
    SettingsStore store;
    if (!store.openRead()) return {};
    return {store.readText(settings::Key::Color1), store.readText(settings::Key::Color2),
            store.readBool(settings::Key::CheckUpdate)};
}

struct Program : ProgramFixture
{
    bool start(const Installation::Settings& settings = {})
    {
        // A missing database stops the start before any settings are written.
        if (!installation->createDatabase(sampleEntries())) return false;
        installation->writeSettings(settings);
        return launch();
    }

    // A new start-up on the same installation and settings.
    bool restart()
    {
        // The window pointer is cleared and the start-up object destroyed before launching again,
        // so the look after restart comes only from what was stored.
        window = nullptr;
        startup.reset();
        return launch();
    }

    // The main window's speed buttons: exactly that class, not those of the
    // side windows it owns.
    QList<QToolButton*> speedButtons() const
    {
        QList<QToolButton*> out;
        // The exact meta-object check leaves out subclasses of QToolButton. The window check
        // leaves out buttons that belong to the dialogs and side windows the main window owns.
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->window() == window && b->metaObject() == &QToolButton::staticMetaObject)
                out.append(b);
        return out;
    }

    // Speed buttons of every other window, with their colours.
    QHash<QToolButton*, QColor> otherWindowsButtons() const
    {
        QHash<QToolButton*, QColor> out;
        // Unlike speedButtons, any subclass counts here, so swatches and dialog buttons are
        // watched as well.
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->window() != window) out.insert(b, formlook::color(b));
        return out;
    }

    Look look() const
    {
        QList<QColor> buttons, headings, lines, lists;
        for (QToolButton* b : speedButtons())
            buttons.append(formlook::color(b));
        for (const char* l : {"Label1", "Label2", "Label8", "Label18", "Label6"})
            headings.append(formlook::fontColor(child(QLatin1String(l))));
        for (const char* s : {"Shape4", "Shape1", "Shape2"})
            lines.append(child<Shape>(QLatin1String(s))->penColor());
        for (const char* g : {"DBGrid1", "DBGrid2"})
            lists.append(formlook::fontColor(child(QLatin1String(g))));
        // The panels are taken one by one; the groups pass through uniform, so a single stray
        // colour in a group turns that field invalid.
        return {formlook::color(child(QStringLiteral("Panel1"))),
                formlook::color(child(QStringLiteral("Panel7"))),
                formlook::color(child(QStringLiteral("Panel4"))),
                uniform(buttons),
                uniform(headings),
                uniform(lines),
                uniform(lists)};
    }

    // Presses a tool bar button that opens a dialog and runs the actions inside
    // the dialog's own loop. Whatever is left open goes by the close box.
    bool inDialog(const QString& button, const std::function<void(QDialog*)>& actions)
    {
        // The timer fires inside the dialog's own loop, which the click starts. If no dialog
        // opens, processEvents fires it with nothing modal, so ran stays false. Either way it
        // fires before this method returns, so the captured references are still alive.
        bool ran = false;
        QTimer::singleShot(0, window, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            ran = true;
            actions(dialog);
            // Closes a dialog the actions left open, so the click can return.
            if (dialog->isVisible()) dialog->close();
        });
        click(button);
        QApplication::processEvents(); // the timer runs now if no dialog opened
        return ran;
    }

    bool inConfig(const std::function<void(ConfigDialog*)>& actions)
    {
        // SpeedButton28 is the main window's button for the configuration dialog. The cast yields
        // null if another dialog opened.
        return inDialog(QStringLiteral("SpeedButton28"),
                        [&](QDialog* d) { actions(qobject_cast<ConfigDialog*>(d)); });
    }
};

QCheckBox* tickBox(QWidget* dialog)
{
    return dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
}

void press(QWidget* dialog, const QString& button)
{
    // A failed check here only leaves this helper; the test goes on with the failure recorded.
    auto* b = dialog->findChild<QAbstractButton*>(button);
    QVERIFY2(b, qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

// The look a stored or clicked pair gives, contrast included.
Look lookOf(const QColor& color1, const QColor& color2, bool light)
{
    // Both columns take colour 1, and the tool bar and buttons take colour 2. A light accent gives
    // black headings, lineGrey lines and listGrey lists; otherwise all three are white. For
    // example, orange (202, 80, 16) is not light, so all three are white.
    return {color1,
            color1,
            color2,
            color2,
            light ? black : white,
            light ? lineGrey : white,
            light ? listGrey : white};
}

// Where a control shows its text (or, for a picture, itself), in its own
// coordinates: a label's laid-out text, a radio button's caption beside its
// circle, a tool button's caption (below its icon when it has one).
QRect textPlace(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // The label's own alignment and wrapping lay the text out inside its contents rectangle,
        // as it is painted.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        return label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    }
    if (const auto* rb = qobject_cast<const QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(rb);
        option.text = rb->text();
        // The style's rectangle for the caption beside the circle, computed with the button's own
        // state and text.
        return rb->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, rb);
    }
    if (const auto* b = qobject_cast<const QToolButton*>(w); b && !b->icon().isNull()) {
        // The caption is taken as the area 8 pixels below the icon, down to one pixel above the
        // bottom; for example, a 32-pixel icon on a button 60 high gives y 40 and height 19.
        const int below = b->iconSize().height() + 8;
        return QRect(0, below, b->width(), b->height() - below - 1);
    }
    // Any other control, such as a picture, is measured over its whole area less a one-pixel
    // border.
    return w->rect().adjusted(1, 1, -1, -1);
}

// Each control reads against the accent colour it stands on, measured on one
// picture of its window: that colour is the ground around the text, and the
// colour the text is drawn in reaches the guidelines' 4.5:1 on it. The
// guidelines measure the text's colour, not the edges of its letters (a thin
// "I" of 11 pixels has no pixel of full ink), so the pixels only confirm that
// the letters are drawn in that colour; a picture is measured by its pixels.
void checkReadsOn(QWidget* top, const QList<const QWidget*>& controls, const QColor& accent)
{
    // An empty list fails at once, so a wrong set of names cannot pass without checking anything.
    QVERIFY(!controls.isEmpty());
    const QImage shot = top->grab().toImage();
    for (const QWidget* c : controls) {
        const QRect place = textPlace(c);
        const InkOnGround seen =
            inkOnGround(shot, QRect(c->mapTo(top, place.topLeft()), place.size()));
        // Controls with a text property are judged by their palette's text colour; pictures by the
        // ink actually measured.
        const bool isText = c->property("text").isValid();
        const QColor ink = isText ? c->palette().color(c->foregroundRole()) : seen.ink;
        const double contrast = contrastRatio(ink, seen.ground);
        const QString what = QStringLiteral("%1 \"%2\": %3 (drawn %4) on %5, %6:1")
                                 .arg(c->objectName(), c->property("text").toString(), ink.name(),
                                      seen.ink.name(), seen.ground.name())
                                 .arg(contrast, 0, 'f', 2);
        // The ground must be exactly the accent colour, not merely a close shade.
        QVERIFY2(seen.ground == accent,
                 qPrintable(what + QStringLiteral(", not on ") + accent.name()));
        QVERIFY2(contrast >= 4.5, qPrintable(what));
        const bool inkLighter = relativeLuminance(ink) > relativeLuminance(seen.ground);
        const bool drawnLighter = relativeLuminance(seen.ink) > relativeLuminance(seen.ground);
        // The drawn pixels must stand at least 2:1 from the ground, and lie on the same side of it
        // in lightness as the palette colour; this confirms the letters are drawn in that colour.
        QVERIFY2(seen.contrast >= 2 && inkLighter == drawnLighter, qPrintable(what));
    }
}

// The visible controls among a window's children whose text is not empty.
template <typename T> QList<const QWidget*> withText(const QWidget* in)
{
    QList<const QWidget*> out;
    // T must have text(); hidden controls are skipped, so panels lying behind others do not count.
    for (const T* c : in->findChildren<T*>())
        if (c->isVisible() && !c->text().isEmpty()) out.append(c);
    return out;
}

const Installation::Settings orange{false, false, QStringLiteral("$001050CA"),
                                    QStringLiteral("$0091A9E8")};
// The look the orange settings give, built by the same rule the tests expect.
const Look orangeLook = lookOf(QColor(202, 80, 16), QColor(232, 169, 145), false);

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        useTestSettingsLocation();
        Startup::loadFonts();
    }

    void configLayout()
    {
        Program p;
        QVERIFY(p.start());
        QString title;
        QSize size;
        QPoint place;
        bool onTop = false, fixed = false;
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            title = d->windowTitle();
            size = d->size();
            place = d->pos();
            onTop = d->windowFlags() & Qt::WindowStaysOnTopHint;
            fixed = d->minimumSize() == d->maximumSize();
        }));
        QCOMPARE(title, QStringLiteral("Configurações"));
        // The dialog's fixed size, centred on a 1920 by 1080 screen: (1920 − 359) / 2 = 780 and
        // (1080 − 306) / 2 = 387, by integer division.
        QCOMPARE(size, QSize(359, 306));
        QCOMPARE(place, QPoint((1920 - 359) / 2, (1080 - 306) / 2));
        QVERIFY(onTop);
        QVERIFY(fixed);

        // The layout is read from the dialog object after it has closed; its children keep their
        // geometry.
        auto* d = p.startup->windows().frmConfig;
        const struct
        {
            const char* control;
            QRect place;
            const char* text;
        } controls[] = {
            {"Label1", {24, 16, -1, -1}, "Escolha a cor de destaque"},
            {"Shape1", {16, 168, 325, 1}, nullptr},
            {"CheckBox1", {24, 184, -1, -1}, "Verificar se existem atualizações ao iniciar"},
            {"Panel1", {0, 235, 359, 71}, nullptr},
            {"SpeedButton11", {120, 16, 105, 38}, "OK"},
            {"SpeedButton12", {232, 16, 105, 38}, "Cancelar"},
        };
        for (const auto& c : controls) {
            QWidget* w = d->findChild<QWidget*>(QLatin1String(c.control));
            QVERIFY2(w, c.control);
            QCOMPARE(w->pos(), c.place.topLeft());
            // A width of −1 means only the position is checked, and a null text skips the text
            // check.
            if (c.place.width() > 0) QCOMPARE(w->size(), c.place.size());
            if (c.text) QCOMPARE(w->property("text").toString(), QString::fromUtf8(c.text));
        }
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("Label1"))->font().pixelSize(), 15);
        QCOMPARE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->font().pixelSize(), 15);
        QCOMPARE(d->findChild<Shape*>(QStringLiteral("Shape1"))->penColor(), lineGrey);
        // Both buttons sit in the bottom strip.
        QCOMPARE(
            d->findChild<QWidget*>(QStringLiteral("SpeedButton11"))->parentWidget()->objectName(),
            QStringLiteral("Panel1"));
        QCOMPARE(
            d->findChild<QWidget*>(QStringLiteral("SpeedButton12"))->parentWidget()->objectName(),
            QStringLiteral("Panel1"));
    }

    void swatchPreviewsStoresAndStays_data()
    {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QColor>("color1");
        QTest::addColumn<QString>("stored1");
        QTest::addColumn<QColor>("color2");
        QTest::addColumn<QString>("stored2");
        QTest::addColumn<bool>("light");

        struct Row
        {
            const char* swatch;
            int row, x;
            QColor color1;
            const char* stored1;
            QColor color2;
            const char* stored2;
            bool light;
        };
        // Swatches stand 52 pixels apart from x 24, in two rows at y 48 and y 100; for example,
        // SpeedButton4 in row 1 at x 180 must sit at (180, 48), 48 pixels square. Each row gives
        // the two colours shown and the texts stored for them.
        const Row rows[] = {
            {"SpeedButton13",
             1,
             24,
             {206, 206, 206},
             "$00CECECE",
             {175, 175, 174},
             "$00AEAFAF",
             true},
            {"SpeedButton1",
             1,
             76,
             {202, 80, 16},
             "$001050CA",
             {232, 169, 145},
             "$0091A9E8",
             false},
            {"SpeedButton2",
             1,
             128,
             {0, 99, 177},
             "$00B16300",
             {145, 185, 216},
             "$00D8B991",
             false},
            {"SpeedButton4",
             1,
             180,
             {116, 77, 169},
             "$00A94D74",
             {191, 176, 213},
             "$00D5B0BF",
             false},
            {"SpeedButton3",
             1,
             232,
             {16, 124, 16},
             "$00107C10",
             {151, 195, 151},
             "$0097C397",
             false},
            {"SpeedButton5",
             1,
             284,
             {71, 72, 75},
             "$004B4847",
             {175, 175, 174},
             "$00AEAFAF",
             false},
            {"SpeedButton14",
             2,
             24,
             {185, 213, 255},
             "$00FFD5B9",
             {138, 183, 255},
             "$00FFB78A",
             true},
            // White reads on it at only 3.2:1.
            {"SpeedButton6",
             2,
             76,
             {204, 127, 41},
             "$00297FCC",
             {227, 196, 161},
             "$00A1C4E3",
             true},
            {"SpeedButton7",
             2,
             128,
             {0, 119, 217},
             "$00D97700",
             {145, 193, 231},
             "$00E7C191",
             false},
            {"SpeedButton8",
             2,
             180,
             {136, 23, 152},
             "$00981788",
             {199, 154, 206},
             "$00CE9AC7",
             false},
            {"SpeedButton9",
             2,
             232,
             {1, 133, 116},
             "$00748501",
             {145, 198, 191},
             "$00BFC691",
             false},
            {"SpeedButton10",
             2,
             284,
             {132, 117, 69},
             "$00457584",
             {198, 192, 173},
             "$00ADC0C6",
             false},
        };
        for (const Row& r : rows)
            QTest::newRow(r.swatch)
                << QString::fromLatin1(r.swatch) << QPoint(r.x, r.row == 1 ? 48 : 100) << r.color1
                << QString::fromLatin1(r.stored1) << r.color2 << QString::fromLatin1(r.stored2)
                << r.light;
    }

    void swatchPreviewsStoresAndStays()
    {
        QFETCH(QString, swatch);
        QFETCH(QPoint, place);
        QFETCH(QColor, color1);
        QFETCH(QString, stored1);
        QFETCH(QColor, color2);
        QFETCH(QString, stored2);
        QFETCH(bool, light);
        // Stored colours that are no swatch's, so every swatch changes something.
        Program p;
        QVERIFY(p.start({false, false, QStringLiteral("clSilver"), QStringLiteral("clTeal")}));
        const Look expected = lookOf(color1, color2, light);

        QRect geometry;
        QColor face;
        Look preview;
        Stored beforeOk;
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            auto* b = d->findChild<QToolButton*>(swatch);
            if (!b) return;
            geometry = b->geometry();
            // The swatch's face colour, read at its centre from a picture of the dialog taken
            // before the click.
            face = d->grab().toImage().pixelColor(b->geometry().center());
            QTest::mouseClick(b, Qt::LeftButton);
            // Read while the dialog is still open, before OK, so it shows the preview alone.
            preview = p.look();
            beforeOk = stored();
            press(d, QStringLiteral("SpeedButton11"));
        }));
        QCOMPARE(geometry, QRect(place, QSize(48, 48)));
        QCOMPARE(face, color1);
        QCOMPARE(preview, expected);
        // The preview stores nothing; "OK" stores the pair.
        QCOMPARE(beforeOk.color1, QStringLiteral("clSilver"));
        const Stored after = stored();
        QCOMPARE(after.color1, stored1);
        QCOMPARE(after.color2, stored2);
        QCOMPARE(p.look(), expected);

        // After a restart the look comes only from the stored texts, which must give the same
        // result.
        QVERIFY(p.restart());
        QCOMPARE(p.look(), expected);
    }

    void previewLeavesOtherWindowsAlone()
    {
        Program p;
        QVERIFY(p.start());
        const auto before = p.otherWindowsButtons();
        // Twelve swatches and the dialog's OK and Cancel buttons at least.
        QVERIFY(before.size() >= 12 + 2); // the dialog's own buttons at least
        QHash<QToolButton*, QColor> during;
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            press(d, QStringLiteral("SpeedButton1"));
            during = p.otherWindowsButtons();
        }));
        // The preview reached the main window's buttons, whose colour is now SpeedButton1's colour
        // 2.
        QCOMPARE(p.look().speedButtons, QColor(232, 169, 145));
        // The same buttons with the same colours as before the dialog, so no other window took the
        // preview.
        QCOMPARE(during, before);
    }

    void contrast_data()
    {
        QTest::addColumn<QString>("color1");
        QTest::addColumn<QString>("color2");
        QTest::addColumn<QString>("swatch"); // empty: as the start-up left it
        QTest::addColumn<QColor>("headings");
        QTest::addColumn<QColor>("lines");
        QTest::addColumn<QColor>("lists");

        // Stored pairs, some written by name or in lower case; the swatch column is empty, so the
        // look is the one the start-up gives.
        QTest::newRow("stored design grey") << "$00CECECE"
                                            << "$00AEAFAF"
                                            << "" << black << lineGrey << listGrey;
        QTest::newRow("stored light blue, lower case") << "$00ffd5b9"
                                                       << "$00FFB78A"
                                                       << "" << black << lineGrey << listGrey;
        // Decided by what reads, not by the stored text: a light colour stored
        // by name gets dark headings, a dark one white.
        QTest::newRow("stored by name: clSilver") << "clSilver"
                                                  << "$00AEAFAF"
                                                  << "" << black << lineGrey << listGrey;
        QTest::newRow("stored by name: clNavy") << "clNavy"
                                                << "$00AEAFAF"
                                                << "" << white << white << white;
        QTest::newRow("stored light orange") << "$00297FCC"
                                             << "$00A1C4E3"
                                             << "" << black << lineGrey << listGrey;
        QTest::newRow("stored orange") << "$001050CA"
                                       << "$0091A9E8"
                                       << "" << white << white << white;
        // A light swatch previewed over a dark stored pair switches the headings to dark, without
        // OK.
        QTest::newRow("SpeedButton13 over orange")
            << "$001050CA"
            << "$0091A9E8"
            << "SpeedButton13" << black << lineGrey << listGrey;
        QTest::newRow("SpeedButton14 over orange")
            << "$001050CA"
            << "$0091A9E8"
            << "SpeedButton14" << black << lineGrey << listGrey;
        // The same accent colour 2 as the design grey, yet a dark accent colour 1.
        QTest::newRow("SpeedButton5 over design grey") << "$00CECECE"
                                                       << "$00AEAFAF"
                                                       << "SpeedButton5" << white << white << white;
        QTest::newRow("SpeedButton13 over clSilver")
            << "clSilver"
            << "$00AEAFAF"
            << "SpeedButton13" << black << lineGrey << listGrey;
    }

    void contrast()
    {
        QFETCH(QString, color1);
        QFETCH(QString, color2);
        QFETCH(QString, swatch);
        QFETCH(QColor, headings);
        QFETCH(QColor, lines);
        QFETCH(QColor, lists);
        Program p;
        QVERIFY(p.start({false, false, color1, color2}));
        // The swatch is only previewed; the dialog is then closed by inDialog.
        if (!swatch.isEmpty()) QVERIFY(p.inConfig([&](ConfigDialog* d) { press(d, swatch); }));
        const Look look = p.look();
        QCOMPARE(look.headings, headings);
        QCOMPARE(look.lines, lines);
        QCOMPARE(look.lists, lists);
    }

    // Every text that stands on an accent colour, and the entry list's
    // picture, reads on every swatch: the main window's headings, lists and
    // speed buttons, the picture viewer's captions, the quiz's chooser,
    // questions, options and results.
    void textReadsOnEverySwatch_data()
    {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<QColor>("color1");
        QTest::addColumn<QColor>("color2");
        const std::tuple<const char*, QColor, QColor> swatches[] = {
            {"SpeedButton13", {206, 206, 206}, {175, 175, 174}},
            {"SpeedButton1", {202, 80, 16}, {232, 169, 145}},
            {"SpeedButton2", {0, 99, 177}, {145, 185, 216}},
            {"SpeedButton4", {116, 77, 169}, {191, 176, 213}},
            {"SpeedButton3", {16, 124, 16}, {151, 195, 151}},
            {"SpeedButton5", {71, 72, 75}, {175, 175, 174}},
            {"SpeedButton14", {185, 213, 255}, {138, 183, 255}},
            {"SpeedButton6", {204, 127, 41}, {227, 196, 161}},
            {"SpeedButton7", {0, 119, 217}, {145, 193, 231}},
            {"SpeedButton8", {136, 23, 152}, {199, 154, 206}},
            {"SpeedButton9", {1, 133, 116}, {145, 198, 191}},
            {"SpeedButton10", {132, 117, 69}, {198, 192, 173}},
        };
        for (const auto& [swatch, color1, color2] : swatches)
            QTest::newRow(swatch) << QString::fromLatin1(swatch) << color1 << color2;
    }

    void textReadsOnEverySwatch()
    {
        QFETCH(QString, swatch);
        QFETCH(QColor, color1);
        QFETCH(QColor, color2);
        Program p;
        const QList<dictionary::Favorite> favourites{{"Telha", "telha", "Peça."},
                                                     {"Viga", "viga", "Peça."}};
        // Two favourites give the favourites list rows, so a row other than the selected one
        // exists to measure.
        QVERIFY(p.installation->createDatabase(sampleEntries(), 1, favourites));
        // The picture is named after an entry, so that entry's panel has a picture for the viewer
        // opened below.
        p.installation->addPicture(QStringLiteral("andaime"));
        p.installation->writeSettings();
        QVERIFY(p.launch());
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            // The swatch is pressed and then stored with OK before anything is measured.
            press(d, swatch);
            press(d, QStringLiteral("SpeedButton11"));
        }));

        // The side columns: headings, the list picture and a row of each list
        // that is not the selected one.
        QList<const QWidget*> onColumns;
        for (const char* name : {"Label1", "Label2", "Label8", "Label18", "Label6", "Image4"})
            onColumns.append(p.child(QLatin1String(name)));
        checkReadsOn(p.window, onColumns, color1);
        // checkReadsOn records its failures without ending the test, so each step stops here once
        // something has failed.
        if (QTest::currentTestFailed()) return;
        for (const char* name : {"DBGrid1", "DBGrid2"}) {
            auto* list = p.child<QListView>(name);
            // Row 1 is the list's second row, measured in the main window's picture through the
            // viewport's offset.
            const QRect row = list->visualRect(list->model()->index(1, 0));
            QVERIFY(row.isValid());
            const QImage shot = p.window->grab().toImage();
            const InkOnGround seen = inkOnGround(
                shot, QRect(list->viewport()->mapTo(p.window, row.topLeft()), row.size()));
            const QColor ink = list->palette().color(QPalette::Text);
            QCOMPARE(seen.ground, color1);
            QVERIFY2(contrastRatio(ink, seen.ground) >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 on %3")
                                    .arg(QLatin1String(name), ink.name(), seen.ground.name())));
            QVERIFY(seen.contrast >= 2);
        }
        // Speed buttons with a caption: those around the home panel, then
        // those of the entry panel, which lies behind it until an entry shows.
        QWidget* entryPanel = p.child("Panel2");
        QList<const QWidget*> buttons;
        for (const QWidget* b : withText<QToolButton>(p.window))
            if (b->window() == p.window && !entryPanel->isAncestorOf(b)) buttons.append(b);
        checkReadsOn(p.window, buttons, color2);
        if (QTest::currentTestFailed()) return;
        p.click("SpeedButton1"); // the letter A: Andaime on the entry panel
        buttons.clear();
        for (const QWidget* b : withText<QToolButton>(entryPanel))
            buttons.append(b);
        QVERIFY(buttons.size() >= 3); // the type size buttons
        checkReadsOn(p.window, buttons, color2);
        if (QTest::currentTestFailed()) return;

        // The viewer's term and credit, on accent colour 2 as well.
        bool viewed = false;
        // Runs inside the viewer's loop, which the click on Image1 starts, and closes the viewer
        // so the click returns.
        QTimer::singleShot(0, p.window, [&] {
            auto* viewer = qobject_cast<PictureViewer*>(QApplication::activeModalWidget());
            if (!viewer) return;
            viewed = true;
            checkReadsOn(viewer, withText<QLabel>(viewer), color2);
            viewer->close();
        });
        QTest::mouseClick(p.child(QStringLiteral("Image1")), Qt::LeftButton);
        // Fails if the click on Image1 opened no viewer.
        QVERIFY(viewed);
        if (QTest::currentTestFailed()) return;

        // The quiz: its chooser, a question of each layout with texts, the results.
        QuizWindow* quiz = p.showQuiz();
        QVERIFY(quiz);
        // Gathers the visible texts of one quiz panel: labels, radio buttons and captioned tool
        // buttons.
        const auto onPanel = [quiz](const char* panel) {
            QWidget* w = quiz->findChild<QWidget*>(QLatin1String(panel));
            QList<const QWidget*> out = withText<QLabel>(w) + withText<QRadioButton>(w);
            for (const QWidget* b : withText<QToolButton>(w))
                out.append(b);
            return out;
        };
        checkReadsOn(quiz, onPanel("Panel1"), color2);
        // Each kind button shows its panel: SpeedButton2 shows Panel3 and SpeedButton6 shows
        // Panel7. The failure check stops the loop as soon as one panel fails.
        for (const auto& [kind, panel] :
             {std::pair{"SpeedButton2", "Panel3"}, std::pair{"SpeedButton6", "Panel7"}}) {
            if (QTest::currentTestFailed()) return;
            QTest::mouseClick(quiz->findChild<QToolButton*>(QLatin1String(kind)), Qt::LeftButton);
            checkReadsOn(quiz, onPanel(panel), color2);
        }
        if (QTest::currentTestFailed()) return;
        quiz->showResults();
        QList<const QWidget*> results;
        // The percentages and the bars' names stand on the chart, not on the accent.
        for (const char* name : {"Label1", "Label2", "Label3"})
            results.append(quiz->findChild<QLabel*>(QLatin1String(name)));
        checkReadsOn(quiz, results, color2);
        quiz->close();
    }

    void cancelRestoresTheStored_data()
    {
        QTest::addColumn<QString>("color1");
        QTest::addColumn<QString>("color2");
        QTest::addColumn<QStringList>("swatches");

        // Several swatches in a row, so cancelling must go back past all of them to the stored
        // pair, not just undo the last.
        QTest::newRow("design grey, three swatches")
            << "$00CECECE"
            << "$00AEAFAF" << QStringList{"SpeedButton1", "SpeedButton14", "SpeedButton8"};
        QTest::newRow("orange, light swatches last")
            << "$001050CA"
            << "$0091A9E8" << QStringList{"SpeedButton5", "SpeedButton10", "SpeedButton13"};
        QTest::newRow("by name, every swatch")
            << "clSilver"
            << "clTeal"
            << QStringList{"SpeedButton13", "SpeedButton1", "SpeedButton2",  "SpeedButton4",
                           "SpeedButton3",  "SpeedButton5", "SpeedButton14", "SpeedButton6",
                           "SpeedButton7",  "SpeedButton8", "SpeedButton9",  "SpeedButton10"};
    }

    void cancelRestoresTheStored()
    {
        QFETCH(QString, color1);
        QFETCH(QString, color2);
        QFETCH(QStringList, swatches);
        Program p;
        QVERIFY(p.start({false, false, color1, color2}));
        const Look start = p.look();
        Look preview;
        bool closed = false;
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            for (const QString& s : swatches)
                press(d, s);
            preview = p.look();
            press(d, QStringLiteral("SpeedButton12"));
            // Cancelar must also close the dialog, without inDialog's close box.
            closed = !d->isVisible();
        }));
        // The preview must differ from the start; otherwise a restored look would prove nothing.
        QVERIFY(preview != start);
        QVERIFY(closed);
        QCOMPARE(p.look(), start);
        QCOMPARE(stored().color1, color1);
        QCOMPARE(stored().color2, color2);
    }

    void closeBoxStoresNothing()
    {
        Program p;
        QVERIFY(p.start(orange));
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            // Two swatches and a tick, then the close box: neither the colours nor the tick may be
            // stored.
            press(d, QStringLiteral("SpeedButton5"));
            press(d, QStringLiteral("SpeedButton14"));
            tickBox(d)->click();
            d->close();
        }));
        // The preview stays until the program ends.
        QCOMPARE(p.look(), lookOf(QColor(185, 213, 255), QColor(138, 183, 255), true));
        const Stored after = stored();
        QCOMPARE(after.color1, orange.color1);
        QCOMPARE(after.color2, orange.color2);
        QCOMPARE(after.checkupdate, false);

        QVERIFY(p.restart());
        // After a restart only the stored orange pair counts.
        QCOMPARE(p.look(), orangeLook);
    }

    void cancelWithoutTheSettingsKeyKeepsThePreview()
    {
        Program p;
        QVERIFY(p.start(orange));
        bool shown = true;
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            press(d, QStringLiteral("SpeedButton13"));
            // The settings are removed while the dialog is open, so Cancelar has nothing to
            // restore from and the preview stays.
            Installation::removeSettings();
            press(d, QStringLiteral("SpeedButton12"));
        }));
        QCOMPARE(p.look(), lookOf(QColor(206, 206, 206), QColor(175, 175, 174), true));
        // Shown again without the key, the box keeps its state.
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            // Ticked and closed by the close box, with no settings to store to.
            tickBox(d)->setChecked(true);
            d->close();
        }));
        QVERIFY(p.inConfig([&](ConfigDialog* d) { shown = tickBox(d)->isChecked(); }));
        QVERIFY(shown);
    }

    void checkUpdateFromTheTickBox_data()
    {
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("finish"); // a button, or empty for the close box
        QTest::addColumn<bool>("storedAfter");

        // Only OK stores the tick's state; Cancelar and the close box leave the stored value as it
        // was.
        QTest::newRow("ticked, OK") << false << true << "SpeedButton11" << true;
        QTest::newRow("unticked, OK") << true << true << "SpeedButton11" << false;
        QTest::newRow("left ticked, OK") << true << false << "SpeedButton11" << true;
        QTest::newRow("left unticked, OK") << false << false << "SpeedButton11" << false;
        QTest::newRow("ticked, Cancelar") << false << true << "SpeedButton12" << false;
        QTest::newRow("unticked, close box") << true << true << "" << true;
    }

    void checkUpdateFromTheTickBox()
    {
        QFETCH(bool, storedBefore);
        QFETCH(bool, click);
        QFETCH(QString, finish);
        QFETCH(bool, storedAfter);
        Program p;
        Installation::Settings s;
        s.checkupdate = storedBefore;
        QVERIFY(p.start(s));
        // Starts as the opposite of the expected value, so the comparison fails if the dialog
        // never opened.
        bool shown = !storedBefore;
        QVERIFY(p.inConfig([&](ConfigDialog* d) {
            shown = tickBox(d)->isChecked();
            if (click) QTest::mouseClick(tickBox(d), Qt::LeftButton);
            if (!finish.isEmpty()) press(d, finish);
        }));
        QCOMPARE(shown, storedBefore);
        QCOMPARE(stored().checkupdate, storedAfter);
        // Shown again, the box is loaded from the settings afresh.
        QVERIFY(p.inConfig([&](ConfigDialog* d) { shown = tickBox(d)->isChecked(); }));
        QCOMPARE(shown, storedAfter);
    }

    void aboutShowsTheVersions_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7") << "7"
                           << "Versão de dados: #7";
        QTest::newRow("15") << "15"
                            << "Versão de dados: #15";
        // The text after "#" is shown as stored, so leading zeros stay.
        QTest::newRow("as stored, not as a number") << "007"
                                                    << "Versão de dados: #007";
    }

    void aboutShowsTheVersions()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        Program p;
        QVERIFY(p.installation->createDatabase(sampleEntries()));
        {
            Database db;
            QVERIFY(db.open(p.installation->databaseFile()));
            // No WHERE clause, so every row of config gets the value.
            QVERIFY(db.exec(QStringLiteral("UPDATE config SET value = ?"), {value}));
        }
        p.installation->writeSettings();
        QVERIFY(p.launch());

        QString title;
        QStringList texts;
        QSize size;
        QPoint place;
        bool onTop = false, closedByOk = false;
        QVERIFY(p.inDialog(QStringLiteral("SpeedButton52"), [&](QDialog* d) {
            title = d->windowTitle();
            size = d->size();
            place = d->pos();
            onTop = d->windowFlags() & Qt::WindowStaysOnTopHint;
            for (const char* l : {"Label1", "Label2", "Label3"})
                texts.append(d->findChild<QLabel*>(QLatin1String(l))->text());
            press(d, QStringLiteral("SpeedButton11"));
            closedByOk = !d->isVisible();
        }));
        QCOMPARE(title, QStringLiteral("Sobre o Dicionário Obravix"));
        QCOMPARE(size, QSize(369, 228));
        // Centred on a 1920 by 1080 screen: (1920 − 369) / 2 = 775 and (1080 − 228) / 2 = 426.
        QCOMPARE(place, QPoint((1920 - 369) / 2, (1080 - 228) / 2));
        QVERIFY(onTop);
        // The version line is fixed text; only the data version comes from the database.
        QCOMPARE(texts, (QStringList{"Dicionário Obravix", "Versão: 3.2.2", shown}));
        QVERIFY(closedByOk);
    }

    void aboutLayout()
    {
        Program p;
        QVERIFY(p.start());
        auto* d = p.startup->windows().frmAbout;
        const struct
        {
            const char* control;
            QRect place;
            int pixelSize;
        } controls[] = {
            {"Image1", {24, 16, 96, 96}, 0},   {"Label1", {136, 16, -1, -1}, 24},
            {"Label2", {136, 56, -1, -1}, 15}, {"Label3", {136, 81, -1, -1}, 15},
            {"Label8", {24, 128, -1, -1}, 15}, {"SpeedButton11", {240, 166, 105, 38}, 0},
        };
        for (const auto& c : controls) {
            QWidget* w = d->findChild<QWidget*>(QLatin1String(c.control));
            QVERIFY2(w, c.control);
            QCOMPARE(w->pos(), c.place.topLeft());
            if (c.place.width() > 0) QCOMPARE(w->size(), c.place.size());
            if (c.pixelSize > 0) QCOMPARE(w->font().pixelSize(), c.pixelSize);
        }
        QVERIFY(!d->findChild<ImageBox*>(QStringLiteral("Image1"))->picture().isNull());
        // Every text fits its label on one line, the notice within the window.
        for (const char* l : {"Label1", "Label2", "Label3"}) {
            auto* label = d->findChild<QLabel*>(QLatin1String(l));
            // One line's advance within the label's width means the text is not cut or wrapped.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), l);
        }
        auto* notice = d->findChild<QLabel*>(QStringLiteral("Label8"));
        QVERIFY(!notice->text().isEmpty());
        // The height the notice needs at its width fits the height it has.
        QVERIFY(notice->heightForWidth(notice->width()) <= notice->height());
        // The title keeps the logo's margin from the right edge; the notice is
        // one line across the box; no empty band waits above "OK".
        auto* title = d->findChild<QLabel*>(QStringLiteral("Label1"));
        const int titleEnd = title->x() + title->fontMetrics().horizontalAdvance(title->text());
        // In a box 369 wide, the title must end by x 345.
        QVERIFY2(d->width() - titleEnd >= 24, qPrintable(QString::number(d->width() - titleEnd)));
        // Needing less than two line spacings means the notice takes one line.
        QVERIFY(notice->heightForWidth(notice->width()) < 2 * notice->fontMetrics().lineSpacing());
        const int ok = d->findChild<QWidget*>(QStringLiteral("SpeedButton11"))->y();
        QVERIFY2(ok - notice->geometry().bottom() <= 24,
                 qPrintable(QString::number(ok - notice->geometry().bottom())));
        // OK is 38 pixels high. At y 166 in a box 228 high, the bottom margin is 228 − 166 − 38 =
        // 24, which just passes.
        QVERIFY2(d->height() - ok - 38 <= 24, qPrintable(QString::number(d->height() - ok - 38)));
    }

    void helpOpensOrSaysWhy_data()
    {
        QTest::addColumn<bool>("manualPresent");
        QTest::addColumn<bool>("shellOpens");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("shellCalls");
        QTest::addColumn<QStringList>("messages");

        const QString missing = QStringLiteral(
            "O manual do programa não foi encontrado. Por favor reinstale o programa.");
        const QString cannotOpen = QStringLiteral(
            "Não foi possível abrir o manual do programa. Verifique se há um leitor de PDF "
            "instalado.");
        // Each press asks the shell again. A missing manual makes no shell call and gives the
        // missing message; a shell that cannot open it gives the other.
        QTest::newRow("present, opened") << true << true << 1 << 1 << QStringList{};
        QTest::newRow("pressed twice, asked twice") << true << true << 2 << 2 << QStringList{};
        QTest::newRow("present, nothing opens it")
            << true << false << 1 << 1 << QStringList{cannotOpen};
        QTest::newRow("missing") << false << true << 1 << 0 << QStringList{missing};
    }

    void helpOpensOrSaysWhy()
    {
        QFETCH(bool, manualPresent);
        QFETCH(bool, shellOpens);
        QFETCH(int, presses);
        QFETCH(int, shellCalls);
        QFETCH(QStringList, messages);
        Program p;
        if (manualPresent)
            p.installation->writeFile(QStringLiteral("docs/manual.pdf"), "%PDF-1.4\n");
        QVERIFY(p.start());
        // Events from the start-up are cleared, so only those of the presses are counted.
        p.scripted.events.clear();
        p.scripted.shellOpens = shellOpens;
        for (int i = 0; i < presses; ++i)
            p.click(QStringLiteral("SpeedButton31"));
        const auto opened = p.scripted.eventsOf(Kind::ShellOpen);
        QCOMPARE(opened.size(), shellCalls);
        for (const auto& e : opened) {
            // Relative to the current folder, which is the installation.
            QCOMPARE(QDir::fromNativeSeparators(e.caption), QStringLiteral("./docs/manual.pdf"));
            QCOMPARE(e.text, QString());
        }
        QCOMPARE(p.scripted.messageTexts(), messages);
        for (const auto& e : p.scripted.eventsOf(Kind::Message))
            QCOMPARE(e.caption, QStringLiteral("Erro"));
    }

    void desktopShellOpenReportsAMissingFile()
    {
        QTemporaryDir dir;
        platform::DesktopPlatform desktop;
        // The real platform reports failure for a file that is not there, whether the path is
        // absolute or relative.
        QVERIFY(!desktop.shellOpen(dir.filePath(QStringLiteral("docs/manual.pdf")), {}));
        QVERIFY(!desktop.shellOpen(QStringLiteral("docs/nenhum-manual.pdf"), {}));
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
