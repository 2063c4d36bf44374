// The error report: the dialog as the user fills it, the form body as the
// local web service receives it, and what the user is told afterwards.

#include "app/startup.h"
#include "data/dataset.h"
#include "data/dictionary.h"
#include "dialogs/feedbackdialog.h"
#include "mainwindow/mainwindow.h"
#include "net/webclient.h"
#include "platform/scriptedplatform.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"
#include "support/program.h"
#include "webservice.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using Kind = platform::ScriptedPlatform::Kind;

// Each test gets a fresh WebService from init and a program from launch; cleanup destroys the
// program before the service.
class TestFeedback : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<WebService> service;
    // Read by the service handler on every request; a test sets it before sending to choose the
    // reply code.
    int status = 200;

    // An empty host writes the running service's address; userIsToldTheOutcome passes an address
    // whose port has been freed.
    void launch(const QString& host = {})
    {
        program = std::make_unique<ProgramFixture>();
        QVERIFY(program->installation->createDatabase(
            {{"viga", "Viga", "Peça estrutural", "", "", "", "", ""},
             {"laje", "Laje", "Placa", "", "", "", "", ""}}));
        program->installation->writeSettings();
        SettingsStore store;
        QVERIFY(store.openWrite());
        // Written after writeSettings, so this host replaces whatever that wrote.
        store.writeText(settings::Key::WebServiceHost, host.isEmpty() ? service->host() : host);
        store.close();
        QVERIFY(program->launch());
    }

    FeedbackDialog* dialog() const { return program->startup->windows().frmFeedBack; }
    template <typename T> T* w(const char* name) const
    {
        return dialog()->findChild<T*>(QLatin1String(name));
    }

    void show(const QString& slug)
    {
        program->dm->locate(QStringLiteral("slug"), slug);
        // The entry is set before show, so Label1 already holds the term when the dialog appears.
        dialog()->setEntry(program->dm->currentEntry());
        dialog()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    }

    void write(const QString& comment) { w<QPlainTextEdit>("Memo1")->setPlainText(comment); }
    void send() { QTest::mouseClick(w<QPushButton>("SpeedButton11"), Qt::LeftButton); }

    QByteArray postedBody() const
    {
        const auto& r = service->requests();
        // "<nothing>" makes a failed comparison readable instead of reading past an empty list.
        return r.isEmpty() ? QByteArray("<nothing>") : r.last().body;
    }

private slots:
    void initTestCase()
    {
        useTestSettingsLocation();
        qputenv("no_proxy", "127.0.0.1");
        WebClient::setDefaultTimeout(20000);
    }
    void init()
    {
        status = 200;
        service = std::make_unique<WebService>();
        service->setHandler([this](const WebRequest&) -> std::optional<WebReply> {
            WebReply reply;
            reply.status = status;
            return reply;
        });
        QVERIFY(service->listen());
    }
    void cleanup()
    {
        program.reset();
        service.reset();
    }

    void bodyAsTheServiceReceivesIt_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QByteArray>("encoded");
        // Spaces become %20 rather than +, and the newline is sent as CR LF, %0D%0A.
        QTest::newRow("accents, ampersand, two lines")
            << "Olá & até\nmais" << QByteArray("Ol%C3%A1%20%26%20at%C3%A9%0D%0Amais");
        QTest::newRow("empty") << "" << QByteArray();
        // +, = and % are escaped so they cannot be read as field separators or escapes.
        QTest::newRow("plus, percent, equals") << "1+1=2%" << QByteArray("1%2B1%3D2%25");
        QTest::newRow("control characters")
            << QStringLiteral("a\u0000b\u0007\tc") << QByteArray("a%00b%07%09c");
        // 1 << 18 = 262144 plain characters pass through unchanged.
        QTest::newRow("a long comment")
            << QString(1 << 18, QLatin1Char('x')) << QByteArray(1 << 18, 'x');
    }
    void bodyAsTheServiceReceivesIt()
    {
        QFETCH(QString, comment);
        QFETCH(QByteArray, encoded);
        launch();
        show(QStringLiteral("viga"));
        QCOMPARE(w<QLabel>("Label1")->text(), QStringLiteral("Viga"));
        write(comment);
        send();
        QCOMPARE(service->requests().size(), 1);
        QCOMPARE(service->requests().first().target, QByteArray("/dararozuru/addc.php?dump&html"));
        // Fields go in a fixed order: nome, email, slug, comment. The encoded comment is appended
        // last, and the empty row ends the body at "comment=".
        QCOMPARE(postedBody(), "nome=%20(via%20Dicion%C3%A1rio%20Obravix%20Desktop)"
                               "&email=contato%40obravix.com.br&slug=viga&comment=" +
                                   encoded);
        QVERIFY(dialog()->isHidden());
    }

    void anonymousSenderBody()
    {
        // The settings key gone while the program runs: the report is anonymous
        // and goes to the built-in host and address. That host is reached
        // through the local service standing in as the proxy, so nothing leaves
        // this machine.
        launch();
        show(QStringLiteral("laje"));
        Installation::removeSettings();
        qputenv("http_proxy", service->host().toLatin1());
        // Unsets http_proxy even when a failed QCOMPARE returns early.
        const auto noProxy = qScopeGuard([] { qunsetenv("http_proxy"); });
        send();
        QCOMPARE(service->requests().size(), 1);
        QCOMPARE(service->requests().first().target,
                 QByteArray("http://www.obravix.com.br/dararozuru/addc.php?dump&html"));
        QCOMPARE(postedBody(),
                 QByteArray("nome=An%C3%B4nimo&email=contato%40obravix.com.br&slug=laje&comment="));
        QCOMPARE(program->scripted.messageTexts().last(), FeedbackDialog::sentText);
    }

    void userIsToldTheOutcome_data()
    {
        QTest::addColumn<int>("answer"); // 0: nothing listens
        QTest::addColumn<bool>("sent");
        QTest::newRow("accepted") << 200 << true;
        QTest::newRow("refused by the service") << 404 << false;
        QTest::newRow("no service") << 0 << false;
    }
    void userIsToldTheOutcome()
    {
        QFETCH(int, answer);
        QFETCH(bool, sent);
        status = answer;
        if (answer == 0) {
            const QString host = service->host();
            service.reset(); // the port is free again: the connection is refused
            launch(host);
        } else {
            launch();
        }
        show(QStringLiteral("viga"));
        write(QStringLiteral("Falta a seção transversal."));
        // Drops events from launch and show, so only the outcome message is compared.
        program->scripted.events.clear();
        send();
        QCOMPARE(program->scripted.messageTexts(),
                 QStringList{sent ? FeedbackDialog::sentText : FeedbackDialog::notSentText});
        QVERIFY(dialog()->isHidden());

        // The comment is kept for the next report; the term follows the entry.
        show(QStringLiteral("laje"));
        QCOMPARE(w<QPlainTextEdit>("Memo1")->toPlainText(),
                 QStringLiteral("Falta a seção transversal."));
        QCOMPARE(w<QLabel>("Label1")->text(), QStringLiteral("Laje"));
    }

    void cancelSendsNothing()
    {
        launch();
        show(QStringLiteral("viga"));
        write(QStringLiteral("rascunho"));
        QTest::mouseClick(w<QPushButton>("SpeedButton12"), Qt::LeftButton);
        QVERIFY(dialog()->isHidden());
        QVERIFY(service->requests().isEmpty());
        QVERIFY(program->scripted.messageTexts().isEmpty());
    }

    void reportButtonOpensTheDialogModally()
    {
        launch();
        bool modal = false;
        // The zero-delay timer fires inside the event loop of the modal dialog opened by the
        // click. It records modality and visibility, then rejects so the click can return.
        QTimer::singleShot(0, dialog(), [&] {
            modal = dialog()->isModal() && dialog()->isVisible();
            dialog()->reject();
        });
        program->click(QStringLiteral("SpeedButton51"));
        QVERIFY(modal);
    }
};

QTEST_MAIN(TestFeedback)
#include "test_feedback.moc"
