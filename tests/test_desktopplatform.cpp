// The real desktop platform offscreen: its message and question boxes, its
// filter notation and its save dialog, driven the way a user drives them.

#include "quiz/quizwindow.h"
#include "settings/settingsstore.h"
#include "support/program.h"
#include "support/readability.h"
#include "update/updateservice.h"
#include "webservice.h"
#include "widgets/desktopplatform.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <optional>

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#endif

namespace {

// Runs act on the modal window that opens next, from inside its own loop.
void onNextModal(std::function<void(QWidget*)> act)
{
    // The zero-delay timer fires only once an event loop runs again, and here that is the nested
    // loop of the modal window the caller opens next. The modal widget is read at that moment, so
    // it is null if nothing modal opened; the callers cast it and do nothing, or fail, on null.
    QTimer::singleShot(0, qApp, [act] { act(QApplication::activeModalWidget()); });
}

// Sorted so that comparisons do not depend on the order the style lays the buttons out in; for
// example "Sim" and "Não" always come out as Não, Sim.
QStringList buttonTexts(const QMessageBox* box)
{
    QStringList out;
    for (const QAbstractButton* b : box->buttons())
        out.append(b->text());
    out.sort();
    return out;
}

// What a message box shows, read from its pixels.
struct BoxLook
{
    QImage image;
    double textContrast = 0; // the text's strongest ink against its ground
    int rightGap = 0;        // from the text's last ink to the box's right edge
};

// Expects the box to have a child named qt_msgbox_label. Inside that label's rectangle, the most
// frequent pixel colour is taken as the ground and every other pixel counts as ink. The result
// keeps the strongest ink-to-ground contrast and the distance from the rightmost ink column to the
// box's right edge.
BoxLook lookOf(QMessageBox* box)
{
    BoxLook look;
    look.image = box->grab().toImage();
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    // The label's rectangle in the box's coordinates, matching the grabbed image, whose origin is
    // the box's top-left corner.
    const QRect r(label->mapTo(box, QPoint(0, 0)), label->size());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[look.image.pixel(x, y)];
    QRgb ground = 0;
    // Keeps the colour with the highest count; a colour with an equal count does not replace the
    // one already kept.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground)) ground = it.key();
    // If no pixel differs from the ground, lastInk stays 0 and rightGap becomes the full image
    // width minus one.
    int lastInk = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = look.image.pixel(x, y);
            if (p == ground) continue;
            lastInk = std::max(lastInk, x);
            look.textContrast = std::max(look.textContrast, contrastRatio(p, ground));
        }
    // Measured to the box's edge, not the label's, so the label's own margins count too; for
    // example, an image 300 wide with its last ink at column 280 gives a gap of 19.
    look.rightGap = look.image.width() - 1 - lastInk;
    return look;
}

} // namespace

// One DesktopPlatform serves every test. init installs it before each test function; tests that
// launch a program install it again after the launch and restore the fixture's scripted platform
// through a scope guard.
class TestDesktopPlatform : public QObject
{
    Q_OBJECT
    platform::DesktopPlatform desktop;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before any fixture writes settings or any font is needed by a grab.
        useTestSettingsLocation();
        Startup::loadFonts();
    }

    void init() { platform::install(&desktop); }

    // The quiz's warning, over the quiz's dark window: readable the first time
    // and every time alike; closing it gives the focus back to "Próximo >>",
    // so Enter asks again.
    void quizWarningIsReadableAndGivesTheFocusBack()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample());
        QuizWindow* quiz = p.showQuiz();
        QVERIFY(quiz);
        // Installed only once the quiz is up, so only the boxes this test provokes go through the
        // real platform. The guard below puts the scripted one back however the test ends.
        platform::install(&desktop);
        const auto scriptedAgain = qScopeGuard([&p] { platform::install(&p.scripted); });
        // The quiz must be the active window so that the clicks, keys and focus checks below reach
        // it.
        quiz->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(quiz));
        QTest::mouseClick(quiz->findChild<QToolButton*>(QStringLiteral("SpeedButton2")),
                          Qt::LeftButton);
        auto* next = quiz->findChild<QPushButton*>(QStringLiteral("Button4"));
        QCOMPARE(next->text(), QStringLiteral("Próximo >>"));

        // Read inside the box's loop, checked once it has closed.
        struct Seen
        {
            QString text;
            QStringList buttons;
            BoxLook look;
            QPoint centre;
        };
        QList<Seen> seen;
        // Records the box while it is still open, since its pixels can only be grabbed then. It
        // then answers with Return so that the box closes and the click that opened it returns.
        const auto answerBox = [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            seen.append({box->text(), buttonTexts(box), lookOf(box), box->geometry().center()});
            QTest::keyClick(box, Qt::Key_Return);
        };
        // First round, by mouse: "Próximo >>" is pressed with no option marked. processEvents lets
        // the pending focus change land before focus is compared.
        onNextModal(answerBox);
        QTest::mouseClick(next, Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), next);
        // Second round, by keyboard: Return goes to whatever has the focus, so it only reaches the
        // button if the first round gave the focus back.
        onNextModal(answerBox);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), next);

        QCOMPARE(seen.size(), 2);
        for (const Seen& s : seen) {
            QCOMPARE(s.text, QStringLiteral("Você precisa marcar uma das opções!"));
            QCOMPARE(s.buttons, QStringList{QStringLiteral("OK")});
            // Text must reach 7:1 against its ground, and the last ink must stay at least 8 pixels
            // from the box's right edge. The failing value is printed.
            QVERIFY2(s.look.textContrast >= 7.0, qPrintable(QString::number(s.look.textContrast)));
            QVERIFY2(s.look.rightGap >= 8, qPrintable(QString::number(s.look.rightGap)));
            // Over the window it speaks for.
            QVERIFY((s.centre - quiz->geometry().center()).manhattanLength() <= 2);
        }
        // Whole pictures are compared, so any difference between the first and the second showing
        // fails.
        QVERIFY(seen[0].look.image == seen[1].look.image);
        // Neither warning advanced the quiz; it still stands on question 1.
        QCOMPARE(quiz->questionNumber, 1);
    }

    // The update notice of a start-up check that answered after the start: the
    // real box stands over the main window, which is up behind it.
    void updateNoticeStandsOverTheMainWindow()
    {
        WebService service;
        // Only the update path gets an answer; every other request gets no reply. The delay of
        // startupCheckWaitMs plus 300 ms makes the answer arrive after the start-up has stopped
        // waiting, which is the late case this test needs.
        service.setHandler([](const WebRequest& r) -> std::optional<WebReply> {
            if (r.target != "/dararozuru/webservice/update.xml") return std::nullopt;
            WebReply reply;
            reply.body = "<CONFIG><TApplication><frmPrincipal versao=\"8\"/></TApplication>"
                         "</CONFIG>";
            reply.delayMs = update::startupCheckWaitMs + 300;
            return reply;
        });
        QVERIFY(service.listen());
        // Requests to the loopback address bypass any proxy configured in the environment.
        qputenv("no_proxy", "127.0.0.1");
        ProgramFixture p;
        QVERIFY(p.installation->createDatabase(sampleEntries(), 5));
        p.installation->writeSettings({true, false});
        {
            SettingsStore store;
            QVERIFY(store.openWrite());
            // The host is written before launch, so the program's check goes to the local service;
            // the block closes the store first.
            store.writeText(settings::Key::WebServiceHost, service.host());
        }
        QVERIFY(p.launch()); // the splash's pauses scripted; the check still running
        platform::install(&desktop);
        const auto scriptedAgain = qScopeGuard([&p] { platform::install(&p.scripted); });

        struct Seen
        {
            QString caption;
            bool windowBehind = false;
            bool transientForWindow = false;
            QPoint centre;
        };
        // Polled every 20 ms because the notice opens at an unknown moment after launch. The seen
        // check makes only the first box count, and Return dismisses it so the program can go on.
        std::optional<Seen> seen;
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || seen) return;
            seen = Seen{box->windowTitle(), p.window->isVisible(),
                        box->windowHandle()->transientParent() == p.window->windowHandle(),
                        box->geometry().center()};
            QTest::keyClick(box, Qt::Key_Return);
        });
        look.start();
        // Waits up to 10 seconds for the late answer and the notice it brings.
        QTRY_VERIFY_WITH_TIMEOUT(seen.has_value(), 10000);
        QCOMPARE(seen->caption, QStringLiteral("Atualização disponível"));
        QVERIFY(seen->windowBehind);
        QVERIFY(seen->transientForWindow);
        QVERIFY((seen->centre - p.window->geometry().center()).manhattanLength() <= 2);
        QCOMPARE(p.window->findChild<QLabel*>(QStringLiteral("Label15"))
                     ->palette()
                     .color(QPalette::WindowText),
                 QColor(255, 0, 0));
    }

    void questionAnswers_data()
    {
        // Escape and closing both mean no, and Enter takes the default button, so the default is
        // "Sim".
        QTest::addColumn<QString>("action"); // a button's text, or a key
        QTest::addColumn<bool>("answer");
        QTest::newRow("Sim") << "Sim" << true;
        QTest::newRow("Não") << "Não" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("Enter takes the default") << "Enter" << true;
        QTest::newRow("closed") << "close" << false;
    }

    void questionAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, answer);
        QString caption, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Runs inside question's own loop, before question returns. A failing QVERIFY here only
        // leaves the lambda, but the failure is still recorded.
        onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = buttonTexts(box);
            // The button action matches a button by its exact caption and clicks it with the
            // mouse.
            if (action == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == QLatin1String("Enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == QLatin1String("close"))
                box->close();
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == action) QTest::mouseClick(b, Qt::LeftButton);
        });
        const bool said =
            desktop.question(QStringLiteral("Confirmação"),
                             QStringLiteral("Deseja limpar a sua lista de favoritos?"),
                             platform::Icon::Confirmation);
        // Icon::Confirmation must appear as QMessageBox::Question, with both answers offered.
        QCOMPARE(said, answer);
        QCOMPARE(caption, QStringLiteral("Confirmação"));
        QCOMPARE(text, QStringLiteral("Deseja limpar a sua lista de favoritos?"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(buttons, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
    }

    void filterNotation_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        // Name and pattern alternate, separated by bars. Each pair becomes "name (pattern)", a
        // trailing name without a pattern is dropped, and an empty filter gives no entries.
        QTest::newRow("export") << "Arquivo de texto|*.txt|Arquivo RTF|*.rtf|Arquivo HTML|*.html"
                                << QStringList{"Arquivo de texto (*.txt)", "Arquivo RTF (*.rtf)",
                                               "Arquivo HTML (*.html)"};
        QTest::newRow("one") << "Todos|*.*" << QStringList{"Todos (*.*)"};
        QTest::newRow("name without pattern")
            << "Texto|*.txt|Sobra" << QStringList{"Texto (*.txt)"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void filterNotation()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(platform::qtFilters(filter), qt);
    }

    // The real file dialog: a name typed without extension takes the chosen
    // filter's, so the question about replacing names the file written.
    void saveDialogCompletesTheName_data()
    {
        // The number of Down presses equals the zero-based filter index in every row; for example,
        // one press selects "Arquivo RTF", which is index 1.
        QTest::addColumn<int>("downs"); // presses of Down in the type list
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<bool>("asked");
        // The typed name is "x". It takes the chosen filter's extension, and the replace question
        // comes only when that exact file exists; text chosen with only x.rtf present writes x.txt
        // and asks nothing.
        QTest::newRow("RTF over an existing file") << 1 << "x.rtf"
                                                   << "x.rtf" << 1 << true;
        QTest::newRow("HTML, new") << 2 << "x.rtf"
                                   << "x.html" << 2 << false;
        QTest::newRow("text, over an existing file") << 0 << "x.txt"
                                                     << "x.txt" << 0 << true;
        QTest::newRow("text, another extension there") << 0 << "x.rtf"
                                                       << "x.txt" << 0 << false;
    }

    void saveDialogCompletesTheName()
    {
        QFETCH(int, downs);
        QFETCH(QString, existing);
        QFETCH(QString, written);
        QFETCH(int, filterIndex);
        QFETCH(bool, asked);
        // Each row gets a fresh folder. Opening the file for writing creates it empty, and it
        // closes at the end of the block.
        QTemporaryDir dir;
        {
            QFile f(dir.filePath(existing));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QString question;
        onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return;
            // Points the open dialog at the temporary folder, so the existing file is found there.
            dialog->setDirectory(dir.path());
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Without the widget-based type list and name field nothing can be typed. Rejecting
            // the dialog keeps the test from waiting on it, and the comparisons below then fail.
            if (!types || !name) {
                dialog->reject();
                return;
            }
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            QTest::keyClicks(name, QStringLiteral("x"));
            // The question about replacing, if any, opens inside the Enter below.
            onNextModal([&](QWidget* inner) {
                if (auto* box = qobject_cast<QMessageBox*>(inner)) {
                    question = box->text();
                    for (QAbstractButton* b : box->buttons())
                        if (box->buttonRole(b) == QMessageBox::YesRole) b->click();
                }
            });
            QTest::keyClick(name, Qt::Key_Return);
        });
        const platform::SaveChoice choice =
            desktop.saveFileName(nullptr, QStringLiteral("Arquivo de texto|*.txt|Arquivo RTF|*.rtf|"
                                                         "Arquivo HTML|*.html"));
        // Also drains the pending timer, so it cannot fire during the next test.
        QApplication::processEvents(); // the inner look runs now if nothing asked
        // Compared as file infos, so two spellings of the same path still match.
        QCOMPARE(QFileInfo(choice.fileName), QFileInfo(dir.filePath(written)));
        QCOMPARE(choice.filterIndex, filterIndex);
        QCOMPARE(!question.isEmpty(), asked);
        // The question must name the completed file, such as x.rtf, not the bare "x" that was
        // typed.
        if (asked) QVERIFY2(question.contains(written), qPrintable(question));
    }

    void cancelledSaveDialogChoosesNothing()
    {
        onNextModal([](QWidget* modal) {
            QVERIFY(qobject_cast<QFileDialog*>(modal));
            // Escape cancels the dialog; an empty file name is how saveFileName reports that
            // nothing was chosen.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        const platform::SaveChoice choice =
            desktop.saveFileName(nullptr, QStringLiteral("Arquivo de texto|*.txt"));
        QCOMPARE(choice.fileName, QString());
    }

    // The hold that keeps a proven installer from being replaced before it starts.
    void heldFileCannotBeReplaced()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("update.exe"));
        const QString other = dir.filePath(QStringLiteral("other.exe"));
        for (const QString& name : {file, other}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(name.toUtf8()) > 0);
        }
        // A file that does not exist cannot be held; holdFile gives null.
        QVERIFY(!desktop.holdFile(dir.filePath(QStringLiteral("none.exe"))));
        std::unique_ptr<platform::FileHold> hold = desktop.holdFile(file);
#ifdef Q_OS_WIN
        QVERIFY(hold);
        QFile reader(file);
        // While the file is held, reading still succeeds, but appending, removing and renaming all
        // fail.
        QVERIFY(reader.open(QIODevice::ReadOnly)); // the check and the start still read it
        reader.close();
        QFile writer(file);
        QVERIFY(!writer.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(!QFile::remove(file));
        QVERIFY(!QFile::rename(file, dir.filePath(QStringLiteral("moved.exe"))));
        // Moving another file over the held one, with replacement allowed, is refused as well.
        QVERIFY(
            !MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(other).utf16()),
                         reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(file).utf16()),
                         MOVEFILE_REPLACE_EXISTING));
        // Destroying the hold releases the file; appending and removing then succeed again.
        hold.reset();
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append));
        writer.close();
        QVERIFY(QFile::remove(file));
#else
        // Nothing here stops a rename over the file, so no hold is pretended; the
        // installer is never started on this system either.
        QVERIFY(!hold);
        QVERIFY(!desktop.canRunInstaller());
#endif
    }
};

QTEST_MAIN(TestDesktopPlatform)
#include "test_desktopplatform.moc"
