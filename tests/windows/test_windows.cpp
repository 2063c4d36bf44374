// What only Windows does, on the real windows platform (under wine on a
// virtual display): the caption's answer to the system's hit test, the move
// handed to the system, and the desktop starting a program with its
// parameters, as the update starts its installer.
#include "support/program.h"
#include "widgets/desktopplatform.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <windows.h>

namespace {

// The system's hit test at a point of a control, asked as Windows asks it:
// in screen device pixels, whatever the cursor is doing.
LRESULT hitTest(QWidget* control)
{
    QWidget* window = control->window();
    const qreal ratio = window->devicePixelRatioF();
    const QPoint at = control->mapTo(window, control->rect().center());
    POINT point = {LONG(at.x() * ratio), LONG(at.y() * ratio)};
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    ClientToScreen(hwnd, &point);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
}

// Catches the system move a window asks for, and keeps it from starting:
// with no real button held, the system's move loop would wait for one.
class SystemMoves final : public QAbstractNativeEventFilter
{
public:
    SystemMoves() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~SystemMoves() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    QList<HWND> asked;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        auto* msg = static_cast<MSG*>(message);
        if (type != "windows_generic_MSG" || msg->message != WM_SYSCOMMAND ||
            (msg->wParam & 0xfff0) != SC_MOVE)
            return false;
        asked.append(msg->hwnd);
        // Posted messages come here from the event loop, with nowhere to answer.
        if (result) *result = 0;
        return true;
    }
};

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

    QString helper()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/obravix-echoargs.exe");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
        useTestSettingsLocation();
    }

    // The caption text and the logo answer as the caption, so the system
    // moves and snaps the window; the caption buttons and the controls stay
    // the window's own. The cursor stands elsewhere: the point asked about
    // counts, not the cursor.
    void captionAnswersTheHitTest()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample());
        QWidget* close = p.child("Image2");
        const auto cursorOver = [](QWidget* w) {
            const QPoint at = w->mapToGlobal(w->rect().center());
            QCursor::setPos(at);
            return QCursor::pos() == at;
        };
        QVERIFY(cursorOver(close));
        QCOMPARE(hitTest(p.child("Label20")), LRESULT(HTCAPTION));
        QCOMPARE(hitTest(p.child("Image6")), LRESULT(HTCAPTION));
        QVERIFY(cursorOver(p.child("Label20")));
        QCOMPARE(hitTest(close), LRESULT(HTCLIENT));
        QCOMPARE(hitTest(p.child("Image7")), LRESULT(HTCLIENT));
        QCOMPARE(hitTest(p.child("Edit1")), LRESULT(HTCLIENT));
    }

    // Pressing the caption hands the move to the system; the window does not
    // follow the mouse by itself as well.
    void pressingTheCaptionStartsTheSystemMove()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample());
        SystemMoves moves;
        QWidget* caption = p.child("Label20");
        const QPoint before = p.window->pos();
        QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(moves.asked, QList<HWND>{reinterpret_cast<HWND>(p.window->winId())});
        QTest::mouseMove(caption, QPoint(200, 150));
        QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(p.window->pos(), before);

        // A control of the caption bar is no handle.
        moves.asked.clear();
        QTest::mousePress(p.child("Edit1"), Qt::LeftButton);
        QTest::mouseRelease(p.child("Edit1"), Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(moves.asked.isEmpty());
    }

    // The installer is started with the parameter as its own arguments, from
    // a folder whose name has spaces and accents.
    void startsAProgramWithItsParameters_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("the installer's") << "/PASSWORD=kwo7" << QStringList{"/PASSWORD=kwo7"};
        QTest::newRow("two, one quoted")
            << "/SILENT \"/DIR=C:\\Program Files\\Obravix\""
            << QStringList{"/SILENT", "/DIR=C:\\Program Files\\Obravix"};
    }

    void startsAProgramWithItsParameters()
    {
        QFETCH(QString, parameters);
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("atualização com espaço"));
        QVERIFY(QDir().mkpath(folder));
        const QString installer = folder + QStringLiteral("/update.exe");
        QVERIFY(QFile::copy(helper(), installer));
        platform::DesktopPlatform desktop;
        QVERIFY(desktop.canRunInstaller());
        QVERIFY(desktop.shellOpen(QDir::toNativeSeparators(installer), parameters));
        // The program writes what it was given beside itself, then ends.
        QFile said(installer + QStringLiteral(".args"));
        QTRY_VERIFY_WITH_TIMEOUT(said.exists(), 30000);
        QVERIFY(said.open(QIODevice::ReadOnly));
        const QStringList got =
            QString::fromUtf8(said.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(got, arguments);
    }

    void missingProgramIsNotStarted()
    {
        QTemporaryDir dir;
        platform::DesktopPlatform desktop;
        QVERIFY(!desktop.shellOpen(dir.filePath(QStringLiteral("update.exe")),
                                   QStringLiteral("/PASSWORD=kwo7")));
    }
};

QTEST_MAIN(TestWindows)
#include "test_windows.moc"
