// The what's-new dialog at the first start after an update: shown without
// blocking, its notes read as written, and its box deciding the next start.

#include "app/startup.h"
#include "dialogs/whatsnewdialog.h"
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"
#include "support/program.h"
#include "support/readability.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class TestWhatsNew : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;

    // Builds a fresh program with a one-entry database, writes the update flag into its settings
    // and, only when notes is not null, writes the notes file, then launches it; passing nullptr
    // leaves the notes file absent.
    void launch(bool infupdate, const QByteArray* notes)
    {
        program = std::make_unique<ProgramFixture>();
        QVERIFY(program->installation->createDatabase(
            {{"viga", "Viga", "Peça estrutural", "", "", "", "", ""}}));
        Installation::Settings s;
        s.infupdate = infupdate;
        program->installation->writeSettings(s);
        if (notes) program->installation->writeFile(QStringLiteral("update/whatsnew.txt"), *notes);
        QVERIFY(program->launch());
    }

    // The startup object keeps the what's-new dialog as frmUpdate; every lookup below goes through
    // it.
    WhatsNewDialog* dialog() const { return program->startup->windows().frmUpdate; }
    QPlainTextEdit* memo() const
    {
        // Found by object name, so renaming the widget in the dialog makes this null and the test
        // crashes instead of failing.
        return dialog()->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    }
    QCheckBox* tick() const { return dialog()->findChild<QCheckBox*>(QStringLiteral("CheckBox1")); }

    // Reads the flag back through a new store; a store that cannot be opened reads as false, the
    // same as a stored false.
    static bool storedInfupdate()
    {
        SettingsStore store;
        return store.openRead() && store.readBool(settings::Key::InfUpdate);
    }

private slots:
    // Redirects settings before any program starts, so the tests do not read or write the user's
    // real settings.
    void initTestCase() { useTestSettingsLocation(); }
    // Ends the program after every test, so each test launches its own.
    void cleanup() { program.reset(); }

    // The title and "Desktop" stand inside the header with margins, on a
    // calm part of its picture (nothing of it stands out behind the letters),
    // and read on it.
    void headerTextsOnCalmSky()
    {
        const QByteArray notes("Novidades");
        launch(true, &notes);
        QWidget* header = dialog()->findChild<QWidget*>(QStringLiteral("Panel1"));
        const QImage sky =
            dialog()->findChild<QWidget*>(QStringLiteral("Image2"))->grab().toImage();
        // Equal sizes let points in header coordinates index the grabbed picture directly.
        QCOMPARE(sky.size(), header->size());
        for (const char* name : {"Label1", "Label2"}) {
            auto* label = dialog()->findChild<QLabel*>(QLatin1String(name));
            // Measures the area the text takes inside the label under its alignment, not the whole
            // label, so only the letters must fit and be readable.
            const QRect laid = label->fontMetrics().boundingRect(
                label->contentsRect(), int(label->alignment()), label->text());
            const QRect text(label->mapTo(header, laid.topLeft()), laid.size());
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5")
                                      .arg(label->text())
                                      .arg(text.x())
                                      .arg(text.y())
                                      .arg(text.width())
                                      .arg(text.height());
            // Requires a margin of 12 pixels left and right and 4 pixels top and bottom inside the
            // header.
            QVERIFY2(header->rect().adjusted(12, 4, -12, -4).contains(text), qPrintable(where));
            // Adds a 2-pixel border so the picture right around the letters is checked too.
            const QRect behind = text.adjusted(-2, -2, 2, 2);
            const QColor ink = label->palette().color(QPalette::WindowText);
            const QColor first = sky.pixelColor(behind.topLeft());
            // The two values start at the ends of the range the limits below are measured on, so
            // the scanned pixels decide both.
            double spread = 1, weakest = 21;
            for (int y = behind.top(); y <= behind.bottom(); ++y)
                for (int x = behind.left(); x <= behind.right(); ++x) {
                    // Spread compares every pixel with the top-left one, so one bright spot
                    // anywhere behind the text raises it.
                    spread = std::max(spread, contrastRatio(sky.pixelColor(x, y), first));
                    weakest = std::min(weakest, contrastRatio(sky.pixelColor(x, y), ink));
                }
            // A spread of at most 1.35 means the picture behind the text is nearly even.
            QVERIFY2(spread <= 1.35, qPrintable(where + QStringLiteral(": %1").arg(spread)));
            // Even the worst pixel must reach 4.5 against the text colour.
            QVERIFY2(weakest >= 4.5, qPrintable(where + QStringLiteral(": %1").arg(weakest)));
        }
    }

    void notShownWithoutAnUpdate()
    {
        const QByteArray notes("Novidades");
        launch(false, &notes);
        // Notes alone do not show the dialog; the update flag must be set.
        QVERIFY(dialog()->isHidden());
    }

    void notesAsWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        // Each kind of line ending is shown as LF; a trailing LF is kept as it is.
        QTest::newRow("CR LF") << QByteArray("Novos verbetes\r\nImagens")
                               << "Novos verbetes\nImagens";
        QTest::newRow("LF") << QByteArray("a\nb\n") << "a\nb\n";
        QTest::newRow("CR") << QByteArray("a\rb") << "a\nb";
        // The byte order mark is dropped and the rest is read as UTF-8.
        QTest::newRow("accents after a byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                                       "Ação")
                                                         << QStringLiteral("Ação");
    }
    void notesAsWritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        launch(true, &file);
        QVERIFY(dialog()->isVisible());
        // Non-modal, so the start goes on while the notes are open.
        QVERIFY(!dialog()->isModal());
        // The main window stays usable behind it.
        QVERIFY(program->window->isEnabled());
        QCOMPARE(memo()->toPlainText(), shown);
        QVERIFY(memo()->isReadOnly());
    }

    void missingNotesAreSaidSo()
    {
        launch(true, nullptr);
        QVERIFY(dialog()->isVisible());
        // With no notes file, the dialog still opens and shows its notesMissing text.
        QCOMPARE(memo()->toPlainText(), WhatsNewDialog::notesMissing);
    }

    void theBoxDecidesTheNextStart_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("closeBox");
        // Each row pairs a box state with a way of closing: the Fechar button or the window's
        // close box.
        QTest::newRow("Fechar, ticked") << true << false;
        QTest::newRow("Fechar, unticked") << false << false;
        QTest::newRow("close box, ticked") << true << true;
        QTest::newRow("close box, unticked") << false << true;
    }
    void theBoxDecidesTheNextStart()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, closeBox);
        const QByteArray notes("Novidades");
        launch(true, &notes);
        QVERIFY(tick()->isChecked()); // ticked at first
        tick()->setChecked(ticked);
        // Both ways of closing must store the same result.
        if (closeBox)
            dialog()->close();
        else
            QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("Button1")),
                              Qt::LeftButton);
        QVERIFY(dialog()->isHidden());
        // Ticked stores false, so with ticked true the flag reads false and the next start shows
        // no dialog.
        QCOMPARE(storedInfupdate(), !ticked);

        // The next start follows what was stored.
        program.reset();
        // The second launch writes the flag that was stored, !ticked, so it starts as the stored
        // settings say.
        launch(!ticked, &notes);
        QCOMPARE(dialog()->isVisible(), !ticked);
    }
};

QTEST_MAIN(TestWhatsNew)
#include "test_whatsnew.moc"
