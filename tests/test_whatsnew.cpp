// The what's-new dialog at the first start after an update: shown without
// blocking, its notes read as written, and its box deciding the next start.

#include "app/startup.h"
#include "dialogs/unupdate.h"
#include "mainwindow/unprincipal.h"
#include "platform/scriptedplatform.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"
#include "support/program.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using dictionary::Entry;

class TestWhatsNew : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;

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

    TfrmUpdate* dialog() const { return program->startup->windows().frmUpdate; }
    QPlainTextEdit* memo() const
    {
        return dialog()->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    }
    QCheckBox* tick() const { return dialog()->findChild<QCheckBox*>(QStringLiteral("CheckBox1")); }

    static bool storedInfupdate()
    {
        SettingsStore store;
        return store.openRead() && store.readBool(settings::Key::InfUpdate);
    }

private slots:
    void initTestCase() { useTestSettingsLocation(); }
    void cleanup() { program.reset(); }

    void notShownWithoutAnUpdate()
    {
        const QByteArray notes("Novidades");
        launch(false, &notes);
        QVERIFY(dialog()->isHidden());
    }

    void notesAsWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF") << QByteArray("Novos verbetes\r\nImagens")
                               << "Novos verbetes\nImagens";
        QTest::newRow("LF") << QByteArray("a\nb\n") << "a\nb\n";
        QTest::newRow("CR") << QByteArray("a\rb") << "a\nb";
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
        QCOMPARE(memo()->toPlainText(), TfrmUpdate::notesMissing);
    }

    void theBoxDecidesTheNextStart_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("closeBox");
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
        if (closeBox)
            dialog()->close();
        else
            QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("Button1")),
                              Qt::LeftButton);
        QVERIFY(dialog()->isHidden());
        QCOMPARE(storedInfupdate(), !ticked);

        // The next start follows what was stored.
        program.reset();
        launch(!ticked, &notes);
        QCOMPARE(dialog()->isVisible(), !ticked);
    }
};

QTEST_MAIN(TestWhatsNew)
#include "test_whatsnew.moc"
