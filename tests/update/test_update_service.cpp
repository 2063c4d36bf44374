// The update service without a window: the requests it makes and their order,
// what each way a fetch can end leaves on disk, the backup handed to its
// writer, the installer's start, and a shutdown that silences what is running.

#include "net/webclient.h"
#include "platform/scriptedplatform.h"
#include "settings/settingsstore.h"
#include "update/endpoints.h"
#include "update/updateservice.h"
#include "webservice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Kind = platform::ScriptedPlatform::Kind;
using update::Fetch;
using update::Start;

// Lets update::Start serve as a QTest data column, as installerStart_data uses it;
// addColumn<Start> needs the type registered with the meta-type system.
Q_DECLARE_METATYPE(update::Start)

namespace {

// A missing or unreadable fixture gives an empty array, and an empty installer body makes the
// handler answer 404.
QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The manifest the server hands out, with the version in the versao attribute; manifest(7) is why
// check() leads to availableVersion() 7.
QByteArray manifest(int version)
{
    return QStringLiteral("<CONFIG><TApplication><frmPrincipal versao=\"%1\"/></TApplication>"
                          "</CONFIG>")
        .arg(version)
        .toUtf8();
}

} // namespace

class TestUpdateService : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> install;
    // The local server every request goes to; init writes its host into the settings so the
    // service reaches it.
    std::unique_ptr<WebService> web;
    std::unique_ptr<platform::ScriptedPlatform> scripted;
    // The bytes served for installer version 6, set by each test before it fetches; empty turns
    // the reply into a 404.
    QByteArray installerBody;
    // Template for the installer reply; the handler copies it and puts the body in, so a test can
    // shape the reply's timing without touching the body.
    WebReply installerShape;
    // Template for the manifest reply, used to delay it in the start-up check test.
    WebReply manifestShape;
    QStringList backups; // the files the writer was handed

    // The writer records each file name it is handed in backups and reports backupWritten; it
    // captures this, so the service must not outlive the test function.
    std::unique_ptr<update::Service> makeService(bool backupWritten = true)
    {
        return std::make_unique<update::Service>([this, backupWritten](const QString& fileName) {
            backups << fileName;
            return backupWritten;
        });
    }
    // The path in the native form the service hands out, so it can be compared with backups and
    // the shell-open caption.
    QString updateFile(const QString& name) const
    {
        return QDir::toNativeSeparators(install->path() + QStringLiteral("/update/") + name);
    }
    // Hidden files are listed too, so no leftover of a fetch escapes the comparisons with the
    // expected folder.
    QStringList updateFolder() const
    {
        return QDir(install->filePath(QStringLiteral("update")))
            .entryList(QDir::Files | QDir::Hidden);
    }
    // One string per request in arrival order; a request with an empty body ends in a space, as
    // the expected lists show.
    QStringList targets() const
    {
        QStringList t;
        for (const WebRequest& r : web->requests())
            t << QString::fromLatin1(r.method + ' ' + r.target + ' ' + r.body);
        return t;
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps the settings written below apart from the user's; no_proxy keeps local
        // requests from being routed through a proxy.
        QStandardPaths::setTestModeEnabled(true);
        qputenv("no_proxy", "127.0.0.1");
    }

    // Each test function, and each data row, gets a fresh install folder with an update subfolder,
    // a new server and a new scripted platform.
    void init()
    {
        install = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(install->path()).mkdir(QStringLiteral("update")));
        web = std::make_unique<WebService>();
        scripted = std::make_unique<platform::ScriptedPlatform>();
        scripted->runsInstaller = true;
        backups.clear();
        installerBody = fixture(QStringLiteral("good.exe"));
        installerShape = WebReply();
        manifestShape = WebReply();
        // Only the manifest and the version-6 installer are answered here; any other target gets
        // no reply from this handler.
        web->setHandler([this](const WebRequest& r) -> std::optional<WebReply> {
            if (r.target == update::path(update::Endpoint::Manifest).toLatin1()) {
                WebReply reply = manifestShape;
                reply.body = manifest(7);
                return reply;
            }
            if (r.target == update::installerPath(6).toLatin1()) {
                WebReply reply = installerShape;
                reply.body = installerBody;
                // The "not found" row of fetchThatFails relies on this.
                if (installerBody.isEmpty()) reply.status = 404;
                return reply;
            }
            return std::nullopt;
        });
        // The server must be listening before its host is stored.
        QVERIFY(web->listen());
        // The service takes the install path, the server host and the CA used to check the
        // installer from these settings.
        SettingsStore store;
        QVERIFY(store.openWrite());
        store.writeText(settings::Key::Path, install->path());
        store.writeText(settings::Key::WebServiceHost, web->host());
        store.writeText(settings::Key::InstallerCaFile, QStringLiteral(FIXTURES "/test-ca.pem"));
    }

    void cleanup()
    {
        // Torn down in the reverse order of creation, the temporary install folder removed last.
        scripted.reset();
        web.reset();
        install.reset();
    }

    void checkFetchHandOverAndStart()
    {
        auto service = makeService();
        QVERIFY(service->check());
        QCOMPARE(service->availableVersion(), 7);
        QSignalSpy progress(service.get(), &update::Service::progress);
        // One version at a time: 5 fetches 6, though 7 is offered.
        const auto fetched = service->fetchInstaller(5);
        QCOMPARE(fetched.outcome, Fetch::Ready);
        QCOMPARE(fetched.refusal, QString());
        // The download is announced with a POST of ver=6 between the manifest and the installer
        // itself.
        QCOMPARE(targets(), QStringList({"GET /dararozuru/webservice/update.xml ",
                                         "POST /dararozuru/webservice/update.php? ver=6",
                                         "GET /dararozuru/webservice/update6.exe "}));
        // Reports counting up to the whole response, its length known.
        QVERIFY(!progress.isEmpty());
        // Each progress report carries the bytes so far and the total; the last one has the total
        // equal to the body size and the count at least that.
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(installerBody.size()));
        QCOMPARE_GE(progress.last().at(0).toLongLong(), qint64(installerBody.size()));
        QFile installer(service->installerFile());
        QVERIFY(installer.open(QIODevice::ReadOnly));
        QCOMPARE(installer.readAll(), installerBody);

        // The backup lies where the installer's next start looks for it.
        QVERIFY(service->writeBackup());
        // The writer is handed exactly one file, backup.sql in the update folder.
        QCOMPARE(backups, QStringList{updateFile(QStringLiteral("backup.sql"))});

        QCOMPARE(service->startInstaller().outcome, Start::Started);
        const auto opened = scripted->eventsOf(Kind::ShellOpen);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().caption, updateFile(QStringLiteral("update.exe")));
        // The installer is opened once, by its path in the update folder, with the password as its
        // parameter.
        QCOMPARE(opened.first().text, QStringLiteral("/PASSWORD=kwo7"));
    }

    void fetchThatFails_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: 404
        QTest::addColumn<qint64>("limitMiB"); // 0: the default
        QTest::addColumn<bool>("refused");    // by the signature check
        QTest::newRow("not found") << QByteArray() << qint64(0) << false;
        // One byte past a limit of 1 MiB.
        QTest::newRow("over the size limit")
            << QByteArray(1024 * 1024 + 1, 'x') << qint64(1) << false;
        QTest::newRow("unsigned") << fixture(QStringLiteral("unsigned.exe")) << qint64(0) << true;
        QTest::newRow("other publisher")
            << fixture(QStringLiteral("wrong-publisher.exe")) << qint64(0) << true;
    }
    void fetchThatFails()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, limitMiB);
        QFETCH(bool, refused);
        installerBody = body;
        // Rows with 0 leave the setting unwritten, so the service's default limit applies.
        if (limitMiB > 0) {
            SettingsStore store;
            QVERIFY(store.openWrite());
            store.writeText(settings::Key::InstallerMaxMiB, QString::number(limitMiB));
        }
        auto service = makeService();
        QVERIFY(service->check());
        const auto fetched = service->fetchInstaller(5);
        QCOMPARE(fetched.outcome, Fetch::Failed);
        // Only the signature rows carry a refusal text; a 404 or an oversized body fails without
        // one.
        QCOMPARE(!fetched.refusal.isEmpty(), refused);
        // Nothing of it stays to be started by mistake.
        QCOMPARE(updateFolder(), QStringList{"update.xml"});
    }

    void cancelAndShutdownStopTheFetch_data()
    {
        QTest::addColumn<bool>("shutdown"); // or cancel
        QTest::newRow("cancel") << false;
        QTest::newRow("shutdown") << true;
    }
    void cancelAndShutdownStopTheFetch()
    {
        QFETCH(bool, shutdown);
        installerBody = QByteArray(200000, 'x');
        // Slows the installer reply so the fetch is still running when the progress slot below
        // stops it.
        installerShape.trickleMs = 20;
        installerShape.trickleBytes = 512;
        auto service = makeService();
        QVERIFY(service->check());
        // Once some of it has arrived.
        connect(service.get(), &update::Service::progress, this, [&](qint64 current) {
            // Acts once at least 2000 bytes have come; the isFetching test keeps later reports
            // from stopping it again.
            if (current < 2000 || !service->isFetching()) return;
            if (shutdown)
                service->shutdown();
            else
                service->cancel();
        });
        const auto fetched = service->fetchInstaller(5);
        // A shutdown ends the fetch as Abandoned, a cancel as Cancelled.
        QCOMPARE(fetched.outcome, shutdown ? Fetch::Abandoned : Fetch::Cancelled);
        QVERIFY(!service->isFetching());
        QCOMPARE(runningRequestCount(), 0);
        QCOMPARE(updateFolder(), QStringList{"update.xml"});
        // A stopped fetch never reaches the backup writer.
        QVERIFY(backups.isEmpty());
    }

    void startUpCheckAnswersOnceAndNotAfterShutdown_data()
    {
        QTest::addColumn<bool>("shutdown");
        QTest::newRow("answered") << false;
        QTest::newRow("shut down first") << true;
    }
    void startUpCheckAnswersOnceAndNotAfterShutdown()
    {
        QFETCH(bool, shutdown);
        // Makes the answer come well after the 10 ms wait below.
        manifestShape.delayMs = 300;
        auto service = makeService();
        QSignalSpy answered(service.get(), &update::Service::checkAnswered);
        service->startCheck();
        QVERIFY(service->isChecking());
        // The wait is bounded: it gives up long before the answer.
        QVERIFY(!service->awaitCheck(10));
        if (shutdown) {
            // Shutting down while the check runs: the reply still ends the check, but no
            // checkAnswered is emitted and no manifest is saved.
            service->shutdown();
            // Its end came back, and was dropped.
            QTRY_VERIFY(!service->isChecking());
            QCOMPARE(runningRequestCount(), 0);
            QCOMPARE(answered.size(), 0);
            QCOMPARE(updateFolder(), QStringList());
        } else {
            // Without a shutdown the same check answers once, with true, inside 5 s.
            QVERIFY(service->awaitCheck(5000));
            QCOMPARE(answered.size(), 1);
            QCOMPARE(answered.first().first().toBool(), true);
            QCOMPARE(service->availableVersion(), 7);
        }
        QVERIFY(!service->isChecking());
    }

    void installerStart_data()
    {
        QTest::addColumn<bool>("holds");
        QTest::addColumn<bool>("opens");
        // Rows: whether the platform holds files, whether the shell opens, which fixture replaces
        // the installer once it is held, the outcome, and whether the file stays.
        QTest::addColumn<QString>("replacedBy"); // a fixture put in place under the hold
        QTest::addColumn<Start>("outcome");
        QTest::addColumn<bool>("kept"); // the installer stays on disk
        QTest::newRow("started") << true << true << QString() << Start::Started << true;
        QTest::newRow("the system does not start it")
            << true << false << QString() << Start::NotStarted << true;
        QTest::newRow("cannot be held") << false << true << QString() << Start::Refused << false;
        QTest::newRow("replaced before the hold")
            << true << true << QStringLiteral("wrong-publisher.exe") << Start::Refused << false;
    }
    void installerStart()
    {
        QFETCH(bool, holds);
        QFETCH(bool, opens);
        QFETCH(QString, replacedBy);
        QFETCH(Start, outcome);
        QFETCH(bool, kept);
        auto service = makeService();
        const auto write = [&](const QByteArray& bytes) {
            QFile f(service->installerFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        };
        write(fixture(QStringLiteral("good.exe")));
        scripted->holdsFiles = holds;
        scripted->shellOpens = opens;
        if (!replacedBy.isEmpty())
            scripted->onHold = [&](const QString&) { write(fixture(replacedBy)); };
        const auto started = service->startInstaller();
        QCOMPARE(started.outcome, outcome);
        // Only the replaced row gives a refusal text; the row that cannot hold is refused without
        // one.
        QCOMPARE(started.refusal.isEmpty(), replacedBy.isEmpty());
        // Refused starts delete the installer; started and not-started ones keep it.
        QCOMPARE(QFile::exists(service->installerFile()), kept);
        // The shell is asked to open only when the file is kept, even when the system then does
        // not start it.
        QCOMPARE(scripted->eventsOf(Kind::ShellOpen).size(), kept ? 1 : 0);
        // Every hold taken is released, whatever the outcome.
        QCOMPARE(scripted->eventsOf(Kind::ReleaseFile).size(),
                 scripted->eventsOf(Kind::HoldFile).size());
    }
};

// A test without widgets, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "test_update_service.moc"
