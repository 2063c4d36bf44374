// The main window's frame: geometry and regions, caption buttons and the
// activation look, maximize and restore, the proportion rule of the
// "Você sabia?" box, the selected-row painting and the tool bar.

#include "app/forms.h"
#include "app/startup.h"
#include "data/dataset.h"
#include "data/dictionary.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/configdialog.h"
#include "dialogs/feedbackdialog.h"
#include "dialogs/pictureviewer.h"
#include "dialogs/whatsnewdialog.h"
#include "mainwindow/formlook.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/selectedrowdelegate.h"
#include "platform/scriptedplatform.h"
#include "quiz/quizwindow.h"
#include "support/captionlook.h"
#include "support/fixture.h"
#include "support/program.h"
#include "widgets/controls.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

using Kind = platform::ScriptedPlatform::Kind;

namespace {

// The program as the user meets it: an installation, the start-up and the
// main window on screen.
struct Program : ProgramFixture
{
    // Builds a fresh installation from the sample entries, the number 1 and the given favourites,
    // writes the settings, then launches. The first step that fails ends it with false, so callers
    // wrap it in QVERIFY.
    bool start(const QList<dictionary::Favorite>& favorites = {})
    {
        if (!installation->createDatabase(sampleEntries(), 1, favorites)) return false;
        installation->writeSettings();
        return launch();
    }

    // Where a control sits in the window's own coordinates.
    QRect placeOf(const QString& name) const
    {
        // An unknown name yields a null rectangle, which then fails any comparison with a real
        // place. Mapping the child's origin into the window includes the 2-pixel frame, which is
        // why places in the tables below start at 2.
        QWidget* w = child(name);
        return w ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : QRect();
    }
};

// The caption picture a box shows, named from its pixels by the frame's table.
QString pictureName(const ImageBox* box)
{
    // The name comes from the box's current pixels, not from a stored name, so these tests see
    // exactly what is painted.
    return captionlook::nameOf(box->picture().toImage());
}

// True only when the name read from the pixels matches. Tests pair it with pictureName in
// QVERIFY2, so a failure reports the picture actually shown.
bool shows(const ImageBox* box, const QString& picture)
{
    return pictureName(box) == picture;
}

// The colour a control had at its last paint, from the moment of watching.
class PaintWatch : public QObject
{
public:
    // Installs itself as the event filter at construction, so only paints from then on are
    // recorded. lastColor is an invalid QColor until the first paint arrives.
    explicit PaintWatch(QWidget* w) : watched(w) { w->installEventFilter(this); }
    QColor lastColor() const { return last; }

protected:
    // Reads the widget's colour as each paint event arrives, before the widget handles it.
    // Returning false lets the paint still go ahead.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == watched && e->type() == QEvent::Paint) last = formlook::color(watched);
        return false;
    }

private:
    QWidget* watched;
    QColor last;
};

} // namespace

// Each test builds its own Program and drops it at the end, so no window or installation carries
// over. Only the helper window in other lives between calls, and cleanup drops it.
class TestMainWindow : public QObject
{
    Q_OBJECT

    // Another window of ours, to take the activation away from the main window.
    std::unique_ptr<QWidget> other;

    // The helper window is kept in a member rather than a local, so it stays shown and active
    // until cleanup. A failed check here returns from this helper only, but the test is already
    // marked failed.
    void makeInactive(Program& p)
    {
        other = std::make_unique<QWidget>();
        other->resize(200, 100);
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other.get()));
        QVERIFY(!p.window->isActiveWindow());
    }

    // Activation goes through the windowing system, so this waits until the main window really is
    // active before the caller looks at the caption.
    static void makeActive(Program& p)
    {
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window));
    }

private Q_SLOTS:
    // Runs once before all tests. Settings are pointed at the test location before any Program is
    // made, and the fonts are loaded once for every test.
    void initTestCase()
    {
        useTestSettingsLocation();
        Startup::loadFonts();
    }

    // Closing the helper window after each test keeps the next test from starting with the main
    // window inactive.
    void cleanup() { other.reset(); }

    void startsBorderlessCentredAtDesignSize()
    {
        Program p;
        QVERIFY(p.start());
        // The window draws its own caption, so the system frame must be off.
        QVERIFY(p.window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(p.window->windowTitle(), QStringLiteral("Dicionário Obravix Desktop"));
        QCOMPARE(p.window->size(), QSize(1214, 725));
        // Centred on a 1920 by 1080 screen with integer halves: (1920 - 1214) / 2 = 353 and (1080
        // - 725) / 2 = 177.
        QCOMPARE(p.window->pos(), QPoint((1920 - 1214) / 2, (1080 - 725) / 2));
        // These limits bound every later resize, including the maximize cases further down.
        QCOMPARE(p.window->minimumSize(), QSize(1200, 720));
        QCOMPARE(p.window->maximumSize(), QSize(1920, 1080));
        QVERIFY(!p.window->isMaximizedGeometry());
        // Either picture passes, because this test does not activate the window first.
        QVERIFY(shows(p.child<ImageBox>(QStringLiteral("Image7")), QStringLiteral("maximize")) ||
                shows(p.child<ImageBox>(QStringLiteral("Image7")), QStringLiteral("maximize-lf")));
        // The 2-pixel frame shows the window's own colour.
        const QImage shot = p.window->grab().toImage();
        // Samples the outermost column on the left and right and the last row at the bottom: x
        // 1213 and y 724 are the last pixels of a 1214 by 725 window.
        QCOMPARE(QColor(shot.pixel(0, 300)), formlook::color(p.window));
        QCOMPARE(QColor(shot.pixel(1213, 300)), formlook::color(p.window));
        QCOMPARE(QColor(shot.pixel(600, 724)), formlook::color(p.window));
    }

    // Each case gives a control's place at the design size and how it reacts to growth. Stretching
    // adds the extra width or height; following moves it by that amount. The large rows are
    // derived from the design rows, so editing one place updates both.
    void regionsFollowTheWindow_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QRect>("place");

        const QSize design(1214, 725);
        const QSize large(1920, 1080);
        // dw = 1920 - 1214 = 706 and dh = 1080 - 725 = 355, the growth each flag applies.
        const int dw = large.width() - design.width();
        const int dh = large.height() - design.height();
        struct Case
        {
            const char* control;
            QRect place;
            bool stretchesRight, stretchesDown, followsRight, followsBottom;
        };
        // Places are in window coordinates, several written as the parent's origin plus an offset.
        // For example, Image2 at 1129 + 55 sits inside Panel20. Panel2 and Panel6 share one place.
        const Case cases[] = {
            {"Label20", {2, 2, 1210, 28}, true, false, false, false},
            {"Image6", {8, 5, 20, 20}, false, false, false, false},
            {"Panel20", {1129, 2, 82, 26}, false, false, true, false},
            {"Image2", {1129 + 55, 5, 25, 20}, false, false, true, false},
            {"Panel1", {2, 30, 304, 670}, false, true, false, false},
            {"DBGrid1", {2 + 16, 30 + 264, 272, 386}, false, true, false, false},
            {"StatusBar1", {2, 700, 1210, 23}, true, false, false, true},
            {"Panel4", {306, 30, 906, 50}, true, false, false, false},
            {"SpeedButton29", {306 + 8, 31, 48, 48}, false, false, false, false},
            {"SpeedButton30", {306 + 852, 31, 48, 48}, false, false, true, false},
            {"Panel7", {942, 80, 270, 620}, false, true, true, false},
            {"Panel2", {306, 80, 636, 620}, true, true, false, false},
            {"Panel6", {306, 80, 636, 620}, true, true, false, false},
            {"Label5", {306 + 19, 80 + 84, 598, 218}, true, true, false, false},
            {"SpeedButton45", {306 + 597, 80 + 282, 20, 20}, false, false, true, true},
            {"Image1", {306 + 19, 80 + 317, 368, 250}, false, false, false, true},
            {"Panel16", {306 + 400, 80 + 317, 217, 249}, true, false, false, true},
            {"SpeedButton27", {306 + 585, 80 + 8, 32, 32}, false, false, true, false},
            {"SpeedButton51", {306 + 497, 80 + 8, 32, 32}, false, false, true, false},
            {"Panel11", {306 + 17, 80 + 184, 600, 237}, true, true, false, false},
        };
        for (const Case& c : cases) {
            QTest::addRow("%s design", c.control)
                << QString::fromLatin1(c.control) << design << c.place;
            // Worked example: Panel7 (942, 80, 270, 620) follows right and stretches down, giving
            // (1648, 80, 270, 975). SpeedButton45 follows both ways and moves from (903, 362) to
            // (1609, 717).
            QRect big = c.place;
            if (c.stretchesRight) big.setWidth(big.width() + dw);
            if (c.followsRight) big.translate(dw, 0);
            if (c.stretchesDown) big.setHeight(big.height() + dh);
            if (c.followsBottom) big.translate(0, dh);
            QTest::addRow("%s large", c.control) << QString::fromLatin1(c.control) << large << big;
        }
    }

    void regionsFollowTheWindow()
    {
        QFETCH(QString, control);
        QFETCH(QSize, windowSize);
        QFETCH(QRect, place);
        Program p;
        QVERIFY(p.start());
        p.window->resize(windowSize);
        // Lets the resized window lay out its children before any place is read.
        QApplication::processEvents();
        // Checking the size first separates a clamp by the minimum or maximum size from a control
        // that is in the wrong place.
        QCOMPARE(p.window->size(), windowSize);
        QCOMPARE(p.placeOf(control), place);
    }

    void favoritesColumnToggles()
    {
        Program p;
        QVERIFY(p.start());
        auto* panel7 = p.child(QStringLiteral("Panel7"));
        QVERIFY(panel7->isVisible());
        // The first click on SpeedButton30 hides Panel7, and the second click shows it again.
        QTest::mouseClick(p.child<QToolButton>(QStringLiteral("SpeedButton30")), Qt::LeftButton);
        QVERIFY(!panel7->isVisible());
        // The entry and home panels take the column's place.
        QCOMPARE(p.placeOf(QStringLiteral("Panel2")), QRect(306, 80, 906, 620));
        QCOMPARE(p.placeOf(QStringLiteral("Panel6")), QRect(306, 80, 906, 620));
        // The width 906 is 636 plus the 270 that Panel7 gave up. The second click brings back the
        // 636 seen at the design size.
        QTest::mouseClick(p.child<QToolButton>(QStringLiteral("SpeedButton30")), Qt::LeftButton);
        QVERIFY(panel7->isVisible());
        QCOMPARE(p.placeOf(QStringLiteral("Panel2")), QRect(306, 80, 636, 620));
    }

    void activationChangesTheCaption()
    {
        Program p;
        QVERIFY(p.start());
        // Activation is made explicit first, so the active pictures and colours below are checked
        // in a known state.
        makeActive(p);
        auto* close = p.child<ImageBox>(QStringLiteral("Image2"));
        auto* middle = p.child<ImageBox>(QStringLiteral("Image7"));
        auto* minimize = p.child<ImageBox>(QStringLiteral("Image8"));
        QVERIFY2(shows(close, QStringLiteral("close")), qPrintable(pictureName(close)));
        QVERIFY(shows(middle, QStringLiteral("maximize")));
        QVERIFY(shows(minimize, QStringLiteral("minimize")));
        // Active look: the window, and so its 2-pixel frame, in (48, 50, 52); the caption bar and
        // the button box in (68, 71, 73).
        QCOMPARE(formlook::color(p.window), QColor(48, 50, 52));
        QCOMPARE(formlook::color(p.child(QStringLiteral("Label20"))), QColor(68, 71, 73));
        QCOMPARE(formlook::color(p.child(QStringLiteral("Panel20"))), QColor(68, 71, 73));

        // The caption repaints at once: by the handler's pass over pending
        // messages, the caption bar has been painted in the inactive colour.
        QWidget* caption = p.child(QStringLiteral("Label20"));
        // The watch is installed before deactivation, so every caption paint from here on is
        // recorded.
        PaintWatch paints(caption);
        QList<QColor> paintedByThen;
        // Each time the scripted platform runs its event pass, the caption's last painted colour
        // is appended. Clearing the hook right after the switch keeps it from reaching these
        // locals later.
        p.scripted.onProcessEvents = [&] { paintedByThen.append(paints.lastColor()); };
        makeInactive(p);
        p.scripted.onProcessEvents = nullptr;
        QVERIFY2(shows(close, QStringLiteral("close-lf")), qPrintable(pictureName(close)));
        QVERIFY(shows(middle, QStringLiteral("maximize-lf")));
        QVERIFY(shows(minimize, QStringLiteral("minimize-lf")));
        // Inactive look: the window, caption and button box all share the single colour (101, 106,
        // 109), unlike the two tones of the active look.
        QCOMPARE(formlook::color(p.window), QColor(101, 106, 109));
        QCOMPARE(formlook::color(p.child(QStringLiteral("Label20"))), QColor(101, 106, 109));
        QCOMPARE(formlook::color(p.child(QStringLiteral("Panel20"))), QColor(101, 106, 109));
        QVERIFY(!paintedByThen.isEmpty());
        // The first recorded pass already saw the inactive colour, so the caption had repainted
        // before the handler processed pending messages.
        QCOMPARE(paintedByThen.first(), QColor(101, 106, 109));

        // Reactivating brings back the active pictures and colour.
        makeActive(p);
        QVERIFY(shows(close, QStringLiteral("close")));
        QCOMPARE(formlook::color(p.window), QColor(48, 50, 52));
    }

    // Rows cover three buttons, each active and inactive, with five event strings each. The
    // resting picture is the plain name when active and the name plus -lf when inactive.
    void captionButtonPictures_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>(
            "events"); // e enter, p press left, r press right, u release, l leave
        QTest::addColumn<QString>("picture");

        const struct
        {
            const char* image;
            const char* kind;
        } buttons[] = {{"Image2", "close"}, {"Image7", "maximize"}, {"Image8", "minimize"}};
        for (const auto& b : buttons) {
            const QString k = QLatin1String(b.kind);
            for (bool active : {true, false}) {
                const char* look = active ? "active" : "inactive";
                // For example, Image7 inactive rests on maximize-lf. Enter expects maximize-mo,
                // and a press of either button expects maximize-mc, with no -lf suffix in either
                // look.
                const QString rest = active ? k : k + QStringLiteral("-lf");
                QTest::addRow("%s %s enter", b.image, look)
                    << b.image << active << "e" << k + "-mo";
                QTest::addRow("%s %s press", b.image, look)
                    << b.image << active << "ep" << k + "-mc";
                QTest::addRow("%s %s right press", b.image, look)
                    << b.image << active << "er" << k + "-mc";
                // Released over the button: the resting picture, not the mouse-over one.
                QTest::addRow("%s %s release", b.image, look) << b.image << active << "eru" << rest;
                QTest::addRow("%s %s leave", b.image, look) << b.image << active << "el" << rest;
            }
        }
    }

    void captionButtonPictures()
    {
        QFETCH(QString, button);
        QFETCH(bool, active);
        QFETCH(QString, events);
        QFETCH(QString, picture);
        Program p;
        QVERIFY(p.start());
        // Activation is set before any event, so the resting picture a row expects matches the
        // look.
        if (active)
            makeActive(p);
        else
            makeInactive(p);
        auto* box = p.child<ImageBox>(button);
        // The point (12, 10) lies inside each caption box. The same point serves enter, press and
        // release.
        const QPoint inside(12, 10);
        // Each character of the row's string becomes one event, in order.
        for (const QChar e : events) {
            switch (e.toLatin1()) {
            case 'e': {
                // Enter and leave are sent straight to the box instead of coming from a real
                // pointer move, so the result does not depend on where the system pointer is.
                QEnterEvent enter(inside, box->mapTo(p.window, inside), box->mapToGlobal(inside));
                QApplication::sendEvent(box, &enter);
                break;
            }
            case 'p':
                QTest::mousePress(box, Qt::LeftButton, {}, inside);
                break;
            case 'r':
                QTest::mousePress(box, Qt::RightButton, {}, inside);
                break;
            case 'u':
                // Only the right button pressed by 'r' is ever released. A left press in these
                // rows stays pending, so no left click completes.
                QTest::mouseRelease(box, Qt::RightButton, {}, inside);
                break;
            case 'l': {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(box, &leave);
                break;
            }
            }
        }
        QVERIFY2(shows(box, picture), qPrintable(pictureName(box)));
        // A right button never clicks: the window stays as it was.
        QVERIFY(p.window->isVisible());
        QCOMPARE(p.window->size(), QSize(1214, 725));
    }

    // Each row scripts a screen and a work area, the geometry the first click must give, and
    // whether that geometry counts as maximized so that the second click restores.
    void maximizeAndRestore_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("work");
        QTest::addColumn<QRect>("maximized");
        QTest::addColumn<bool>("restores");

        // For the top taskbar, the work area's bottom is 40 + 1040 = 1080, so the window goes to
        // 0, 0 with height 1080.
        QTest::newRow("taskbar at the bottom")
            << QSize(1920, 1080) << QRect(0, 0, 1920, 1040) << QRect(0, 0, 1920, 1040) << true;
        // The height is the work area's bottom coordinate, from the top of the screen.
        QTest::newRow("taskbar at the top")
            << QSize(1920, 1080) << QRect(0, 40, 1920, 1040) << QRect(0, 0, 1920, 1080) << true;
        // On a 1366 by 768 screen, restoring centres 1200 by 720 at (1366 / 2 - 600, 768 / 2 -
        // 360) = (83, 24).
        QTest::newRow("small screen")
            << QSize(1366, 768) << QRect(0, 0, 1366, 728) << QRect(0, 0, 1366, 728) << true;
        // Taller than the height limit: never counts as maximized, never restores.
        QTest::newRow("work area taller than 1080")
            << QSize(2560, 1440) << QRect(0, 0, 2560, 1400) << QRect(0, 0, 1920, 1080) << false;
    }

    void maximizeAndRestore()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, work);
        QFETCH(QRect, maximized);
        QFETCH(bool, restores);
        Program p;
        // The scripted platform reports this screen and work area, and both are set before start
        // so the window sees them from launch.
        p.scripted.screen = screen;
        p.scripted.work = work;
        QVERIFY(p.start());
        makeActive(p);
        auto* middle = p.child<ImageBox>(QStringLiteral("Image7"));

        QTest::mouseClick(middle, Qt::LeftButton, {}, QPoint(12, 10));
        QApplication::processEvents();
        // A work area larger than the maximum size is clamped to 1920 by 1080 at 0, 0, as the last
        // row expects.
        QCOMPARE(p.window->geometry(), maximized);
        QVERIFY(shows(middle, QStringLiteral("restore")));
        QCOMPARE(p.window->isMaximizedGeometry(), restores);
        // Maximizing only sets the geometry. The window state stays normal, so no system maximized
        // state takes over.
        QCOMPARE(p.window->windowState() & Qt::WindowMaximized, Qt::WindowNoState);

        QTest::mouseClick(middle, Qt::LeftButton, {}, QPoint(12, 10));
        QApplication::processEvents();
        if (restores) {
            // Restoring centres the minimum size, 1200 by 720, on the screen: for 1920 by 1080
            // that is (360, 180).
            const QRect centred((screen.width() / 2) - 600, (screen.height() / 2) - 360, 1200, 720);
            QCOMPARE(p.window->geometry(), centred);
            QVERIFY(shows(middle, QStringLiteral("maximize")));
        } else {
            // When the geometry does not count as maximized, the second click maximizes again to
            // the same place and the button keeps the restore picture.
            QCOMPARE(p.window->geometry(), maximized);
            QVERIFY(shows(middle, QStringLiteral("restore")));
        }
    }

    // The window manager maximised the window (a double click on its entry,
    // a key): the caption button still toggles by the geometry, and leaves
    // the window's state normal, so the geometry it sets is the one shown.
    void captionButtonAfterTheSystemMaximized_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("work");
        QTest::addColumn<QRect>("after");
        QTest::addColumn<QString>("picture");
        // The system filled the work area: the maximized test holds.
        QTest::newRow("restores") << QSize(1920, 1080) << QRect(0, 0, 1920, 1080)
                                  << QRect(360, 180, 1200, 720) << "maximize";
        QTest::newRow("maximizes")
            << QSize(1920, 1080) << QRect(0, 0, 1920, 1040) << QRect(0, 0, 1920, 1040) << "restore";
        // Beyond the size limits: the button's geometry is the one the system set.
        QTest::newRow("maximizes to the same place")
            << QSize(2560, 1440) << QRect(0, 0, 2560, 1400) << QRect(0, 0, 1920, 1080) << "restore";
    }

    void captionButtonAfterTheSystemMaximized()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, work);
        QFETCH(QRect, after);
        QFETCH(QString, picture);
        Program p;
        p.scripted.screen = screen;
        p.scripted.work = work;
        QVERIFY(p.start());
        makeActive(p);
        // On every row the system maximize ends at 1920 by 1080 at 0, 0. The maximum size keeps it
        // there on the 2560 by 1440 screen too.
        p.window->showMaximized();
        QApplication::processEvents();
        QVERIFY(p.window->windowState() & Qt::WindowMaximized);
        QCOMPARE(p.window->geometry(), QRect(0, 0, 1920, 1080));

        auto* middle = p.child<ImageBox>(QStringLiteral("Image7"));
        // The click decides from the geometry alone. It restores only when 0, 0, 1920 by 1080
        // equals the work area; otherwise it maximizes to the work area.
        QTest::mouseClick(middle, Qt::LeftButton, {}, QPoint(12, 10));
        QApplication::processEvents();
        QCOMPARE(p.window->windowState() & Qt::WindowMaximized, Qt::WindowNoState);
        // Both the widget's state and its native window's state are checked, so neither keeps the
        // maximized flag that would override the geometry just set.
        QCOMPARE(p.window->windowHandle()->windowStates() & Qt::WindowMaximized, Qt::WindowNoState);
        QCOMPARE(p.window->geometry(), after);
        QVERIFY2(shows(middle, picture), qPrintable(pictureName(middle)));
    }

    void closeButtonClosesAndSaves()
    {
        Program p;
        QVERIFY(p.start());
        QTest::mouseClick(p.child<ImageBox>(QStringLiteral("Image2")), Qt::LeftButton, {},
                          QPoint(12, 10));
        // Besides hiding the window, closing shuts the lookup and the favourites datasets held by
        // dm.
        QVERIFY(!p.window->isVisible());
        QVERIFY(!p.dm->isLookupOpen());
        QVERIFY(!p.dm->favorites().isOpen());
    }

    void minimizeButtonMinimizes()
    {
        Program p;
        QVERIFY(p.start());
        QTest::mouseClick(p.child<ImageBox>(QStringLiteral("Image8")), Qt::LeftButton, {},
                          QPoint(12, 10));
        // The minimize button changes the window state, unlike the maximize button, which only
        // sets geometry.
        QVERIFY(p.window->windowState() & Qt::WindowMinimized);
    }

    // Only the caption text and the logo start a drag. The button box and the tool bar, though at
    // the top, must leave the window in place.
    void captionSurfacesMoveTheWindow_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<bool>("drags");
        QTest::newRow("caption text") << "Label20" << true;
        QTest::newRow("logo") << "Image6" << true;
        QTest::newRow("caption button box") << "Panel20" << false;
        QTest::newRow("tool bar") << "Panel4" << false;
    }

    void captionSurfacesMoveTheWindow()
    {
        QFETCH(QString, surface);
        QFETCH(bool, drags);
        Program p;
        QVERIFY(p.start());
        QWidget* w = p.child(surface);
        const QPoint start = p.window->pos();
        // A press at (4, 4) and then a move to (44, 34) with the left button held is a 40 by 30
        // drag. The move is sent directly so it carries the held button.
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(4, 4));
        QMouseEvent move(QEvent::MouseMove, QPointF(44, 34), w->mapToGlobal(QPointF(44, 34)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(44, 34));
        QApplication::processEvents();
        // Any change of position counts, so the check does not depend on how far the window
        // actually moved.
        QCOMPARE(p.window->pos() != start, drags);
    }

    // Rows give the picture's pixel size and the expected image width, text left and text width
    // after the rule has run.
    void proportionRule_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("imageWidth");
        QTest::addColumn<int>("textLeft");
        QTest::addColumn<int>("textWidth");

        // Design box: 600 wide, the picture 248 by 186 at x 10, the text at 268, 322 wide.
        // 401/372 * 186 = 200.5 and 403/372 * 186 = 201.5: halves go to the even neighbour.
        QTest::newRow("half rounds down to even") << QSize(401, 372) << 200 << 220 << 370;
        // In each row the text starts 10 after the picture and ends 10 short of 600. For example,
        // 10 + 200 + 10 = 220 and 600 - 220 - 10 = 370.
        QTest::newRow("half rounds up to even") << QSize(403, 372) << 202 << 222 << 368;
        // Narrow: the picture's lower limit holds, the text follows the rounded value.
        QTest::newRow("tall picture") << QSize(100, 200) << 150 << 113 << 477;
        // Wide, text narrow enough: the picture grows to its upper limit.
        QTest::newRow("wide picture") << QSize(400, 100) << 500 << 520 << 70;
        // Without a picture the design layout stays. The tall row: 100/200 * 186 = 93 is raised to
        // 150 for the picture, yet the text is placed from 93, giving 10 + 93 + 10 = 113 and 600 -
        // 113 - 10 = 477. The wide row: 400/100 * 186 = 744 is capped at 500, leaving 600 - 520 -
        // 10 = 70.
        QTest::newRow("no picture") << QSize() << 248 << 268 << 322;
    }

    void proportionRule()
    {
        QFETCH(QSize, picture);
        QFETCH(int, imageWidth);
        QFETCH(int, textLeft);
        QFETCH(int, textWidth);
        Program p;
        QVERIFY(p.start());
        auto* image3 = p.child<ImageBox>(QStringLiteral("Image3"));
        QWidget* panel9 = p.child(QStringLiteral("Panel9"));
        // The picture box and the text panel are first put back at their design width and place,
        // so every row starts from the same layout.
        image3->resize(248, image3->height());
        panel9->setGeometry(268, panel9->y(), 322, panel9->height());
        // An invalid QSize means no picture, so the box is cleared instead of given a pixmap.
        if (picture.isValid()) {
            QPixmap pix(picture);
            pix.fill(Qt::darkGreen);
            image3->setPicture(pix);
        } else {
            image3->clear();
        }
        // Any change of the window's size runs the rule; end at the design size.
        p.window->resize(1215, 725);
        p.window->resize(1214, 725);
        QApplication::processEvents();
        // Panel11 stays 600 wide and the picture 186 tall, the fixed bases of the widths in the
        // rows.
        QCOMPARE(p.child(QStringLiteral("Panel11"))->width(), 600);
        QCOMPARE(image3->height(), 186);
        QCOMPARE(image3->width(), imageWidth);
        QCOMPARE(panel9->x(), textLeft);
        QCOMPARE(panel9->width(), textWidth);
    }

    void selectedRowIsPaintedAlone_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("entries") << "DBGrid1";
        QTest::newRow("favourites") << "DBGrid2";
    }

    void selectedRowIsPaintedAlone()
    {
        QFETCH(QString, list);
        Program p;
        // Three favourites give the favourites list a row on each side of the selected one.
        QVERIFY(
            p.start({{QStringLiteral("Andaime"), QStringLiteral("andaime"), QStringLiteral("x")},
                     {QStringLiteral("Telha"), QStringLiteral("telha"), QStringLiteral("y")},
                     {QStringLiteral("Viga"), QStringLiteral("viga"), QStringLiteral("z")}}));
        auto* view = p.child<QListView>(list);
        // The dataset behind the chosen list is moved rather than the view, so the highlight
        // follows the data position. Row 1 is the middle row.
        Dataset* query =
            list == QLatin1String("DBGrid1") ? rowsOf(p.dm, "lookup") : rowsOf(p.dm, "favorites");
        query->moveTo(1);
        QApplication::processEvents();
        // Both rows are 22 pixels tall.
        QCOMPARE(view->visualRect(view->model()->index(0, 0)).height(), 22);
        QCOMPARE(view->visualRect(view->model()->index(1, 0)).height(), 22);

        const QImage shot = view->viewport()->grab().toImage();
        // Counts the pixels inside a row of the grabbed image that exactly equal the given colour.
        auto rowPixels = [&](int row, const QColor& colour) {
            const QRect r = view->visualRect(view->model()->index(row, 0));
            int count = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (QColor(shot.pixel(x, y)) == colour) ++count;
            return count;
        };
        const QRect selected = view->visualRect(view->model()->index(1, 0));
        const int background = rowPixels(1, SelectedRowDelegate::selectedBackground());
        // More than half of the selected row's area must be the selected background.
        QVERIFY2(background > selected.width() * selected.height() / 2,
                 "the selected row is not dark");
        const int text = rowPixels(1, SelectedRowDelegate::selectedText());
        QVERIFY2(text > 0, "the selected row's text is not light blue");
        // The text starts at the row's left edge, with no margin; the other
        // rows keep the list's own margin.
        auto firstInk = [&](int row, const QColor& ground) {
            // Scans column by column from the left and returns the offset of the first pixel
            // unlike the ground, or the full width when the row shows nothing.
            const QRect r = view->visualRect(view->model()->index(row, 0));
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    if (QColor(shot.pixel(x, y)) != ground) return x - r.left();
            return r.width();
        };
        const int selectedInk = firstInk(1, SelectedRowDelegate::selectedBackground());
        // Row 0's ground is sampled at the viewport's right edge, two pixels down, away from that
        // row's text.
        const int otherInk = firstInk(0, QColor(shot.pixel(shot.width() - 1, 2)));
        // The selected text may start in the first or second column, and the unselected row's text
        // must start further in.
        QVERIFY2(selectedInk <= 1, qPrintable(QString::number(selectedInk)));
        QVERIFY2(otherInk > selectedInk, qPrintable(QString::number(otherInk)));
        // The other rows are not filled: at most the edges of their dark
        // letters may happen to blend into the selected row's colour.
        for (int other : {0, 2}) {
            // Fewer matching pixels than one line of the row's width are allowed here.
            QVERIFY(rowPixels(other, SelectedRowDelegate::selectedBackground()) < selected.width());
            QCOMPARE(rowPixels(other, SelectedRowDelegate::selectedText()), 0);
        }
    }

    // Places are in Panel4's coordinates: three buttons step 48 from x 8, three step 48 from x
    // 756, all at y 1.
    void toolBarButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("home") << "SpeedButton29"
                              << "Ir para a tela inicial." << QPoint(8, 1);
        QTest::newRow("config") << "SpeedButton28"
                                << "Configurações..." << QPoint(56, 1);
        QTest::newRow("quiz") << "SpeedButton53"
                              << "Testes de perguntas e respostas..." << QPoint(104, 1);
        QTest::newRow("about") << "SpeedButton52"
                               << "Sobre o Dicionário Obravix..." << QPoint(756, 1);
        QTest::newRow("help") << "SpeedButton31"
                              << "Ajuda..." << QPoint(804, 1);
        QTest::newRow("favourites") << "SpeedButton30"
                                    << "Mostrar / ocultar painel de favoritos." << QPoint(852, 1);
    }

    void toolBarButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        QFETCH(QPoint, place);
        Program p;
        QVERIFY(p.start());
        auto* b = p.child<QToolButton>(button);
        QVERIFY(b);
        // Every tool bar button sits directly in Panel4, which the place column assumes.
        QCOMPARE(b->parentWidget()->objectName(), QStringLiteral("Panel4"));
        QCOMPARE(b->toolTip(), hint);
        QCOMPARE(b->geometry(), QRect(place, QSize(48, 48)));
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(b->autoRaise());
        QVERIFY(!b->icon().isNull());
        // Crisp at twice the scale: the icon is drawn again, not enlarged.
        QCOMPARE(b->icon().pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
    }

    // Task bars and title bars take a window's icon from its native window:
    // every window of the program, and the boxes it shows, carry the logo.
    void everyWindowShowsTheProgramIcon()
    {
        Program p;
        QVERIFY(p.start());
        QSvgRenderer logo(QStringLiteral(":/art/logo.svg"));
        // The logo SVG is rendered with antialiasing into 48 by 48, the same size each window icon
        // is asked for.
        QImage expected(48, 48, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            logo.render(&painter);
        }
        QMessageBox box; // as the desktop platform shows its boxes
        // The message box is included beside the program's own windows.
        const Forms& f = p.startup->windows();
        const QList<QWidget*> windows{f.frmPrincipal, f.frmConfig, f.frmFeedBack, f.frmAbout,
                                      f.frmUpdate,    f.frmImage,  f.frmQuiz,     &box};
        for (QWidget* w : windows) {
            // winId() makes the widget create its native window, so windowHandle() is not null for
            // windows not yet shown.
            w->winId();
            const QImage shown = w->windowHandle()->icon().pixmap(48, 48).toImage().convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown.size(), expected.size());
            // The check keeps the largest difference in any channel over all pixels. It passes at
            // 2 or below, and the class name identifies the failing window.
            int worst = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const QRgb a = shown.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    worst = std::max(
                        {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            QVERIFY2(worst <= 2, qPrintable(w->metaObject()->className()));
        }
        // Wayland compositors look the icon up through the desktop entry.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("br.com.obravix.dicionario"));
    }

    void sideWindowsOpenModally_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("config") << "SpeedButton28"
                                << "ConfigDialog";
        QTest::newRow("quiz") << "SpeedButton53"
                              << "QuizWindow";
        QTest::newRow("quiz from the home panel") << "Button1"
                                                  << "QuizWindow";
        QTest::newRow("about") << "SpeedButton52"
                               << "AboutDialog";
        QTest::newRow("report") << "SpeedButton51"
                                << "FeedbackDialog";
    }

    void sideWindowsOpenModally()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        Program p;
        QVERIFY(p.start());
        QString seen;
        bool modal = false;
        // Looks at the dialog from inside its own loop, then closes it.
        QTimer::singleShot(0, p.window, [&] {
            QWidget* open = QApplication::activeModalWidget();
            if (!open) return;
            seen = QString::fromLatin1(open->metaObject()->className());
            modal = open->isModal();
            open->close();
        });
        QTest::mouseClick(p.child<QAbstractButton>(button), Qt::LeftButton);
        QApplication::processEvents(); // the look above runs now if no dialog opened
        // If no dialog opened, seen stays empty and this comparison fails, showing the row's
        // expected dialog name.
        QCOMPARE(seen, dialog);
        QVERIFY(modal);
    }

    void helpOpensTheManual()
    {
        Program p;
        // A file is written as the manual before start, so the help button has a file to open.
        p.installation->writeFile(QStringLiteral("docs/manual.pdf"), "%PDF-1.4\n");
        QVERIFY(p.start());
        // Events from start-up are dropped, so only shell opens caused by the click are counted.
        p.scripted.events.clear();
        QTest::mouseClick(p.child<QToolButton>(QStringLiteral("SpeedButton31")), Qt::LeftButton);
        const auto opened = p.scripted.eventsOf(Kind::ShellOpen);
        // Exactly one shell open is expected, and its caption field carries the path.
        QCOMPARE(opened.size(), 1);
        // Relative to the current folder, which is the installation.
        QCOMPARE(QDir::fromNativeSeparators(opened[0].caption),
                 QStringLiteral("./docs/manual.pdf"));
    }

    // The expected colours read the last three bytes of each setting string in reverse order. For
    // example, $00FFD5B9 gives red 185, green 213 and blue 255.
    void accentColoursAndContrast_data()
    {
        QTest::addColumn<QString>("color1");
        QTest::addColumn<QString>("color2");
        QTest::addColumn<QColor>("column");
        QTest::addColumn<QColor>("toolBar");
        QTest::addColumn<QColor>("heading");
        QTest::addColumn<QColor>("listText");

        QTest::newRow("design grey")
            << "$00CECECE"
            << "$00AEAFAF" << QColor(206, 206, 206) << QColor(175, 175, 174) << QColor(0, 0, 0)
            << QColor(40, 41, 43);
        QTest::newRow("light blue") << "$00FFD5B9"
                                    << "$00FFB78A" << QColor(185, 213, 255) << QColor(138, 183, 255)
                                    << QColor(0, 0, 0) << QColor(40, 41, 43);
        // With the dark orange column, headings and list text turn white. With the light colours
        // they stay black and (40, 41, 43).
        QTest::newRow("orange") << "$001050CA"
                                << "$0091A9E8" << QColor(202, 80, 16) << QColor(232, 169, 145)
                                << QColor(255, 255, 255) << QColor(255, 255, 255);
    }

    void accentColoursAndContrast()
    {
        QFETCH(QString, color1);
        QFETCH(QString, color2);
        QFETCH(QColor, column);
        QFETCH(QColor, toolBar);
        QFETCH(QColor, heading);
        QFETCH(QColor, listText);
        Program p;
        // The settings are written by hand and the start-up is only prepared, so the colours are
        // read from the prepared main window without the start path.
        QVERIFY(p.installation->createDatabase(sampleEntries()));
        Installation::Settings s;
        s.color1 = color1;
        s.color2 = color2;
        p.installation->writeSettings(s);
        p.startup = std::make_unique<Startup>();
        QVERIFY(p.startup->prepare());
        p.window = p.startup->windows().frmPrincipal;
        QCOMPARE(formlook::color(p.child(QStringLiteral("Panel1"))), column);
        QCOMPARE(formlook::color(p.child(QStringLiteral("Panel7"))), column);
        QCOMPARE(formlook::color(p.child(QStringLiteral("Panel4"))), toolBar);
        // These buttons take the tool bar's colour as their own.
        for (const char* b : {"SpeedButton1", "SpeedButton29", "SpeedButton33", "SpeedButton47"})
            QCOMPARE(formlook::color(p.child(QLatin1String(b))), toolBar);
        for (const char* l : {"Label1", "Label2", "Label8", "Label18", "Label6"})
            QCOMPARE(formlook::fontColor(p.child(QLatin1String(l))), heading);
        // Both lists share one text colour.
        QCOMPARE(formlook::fontColor(p.child(QStringLiteral("DBGrid1"))), listText);
        QCOMPARE(formlook::fontColor(p.child(QStringLiteral("DBGrid2"))), listText);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with each _data slot
// supplying the rows for its namesake.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
