// The update path through the real main window against a local stand-in for
// the maker's web service: the panel after each start and each click, the
// verified download with its favourites backup and hand-over, and the restore
// at the next start.

#include "app/startup.h"
#include "data/dataset.h"
#include "data/undata.h"
#include "mainwindow/unprincipal.h"
#include "net/webclient.h"
#include "platform/scriptedplatform.h"
#include "settings/settingsstore.h"
#include "signature/signature.h"
#include "support/fixture.h"
#include "support/program.h"
#include "webservice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Kind = platform::ScriptedPlatform::Kind;
using dictionary::Entry;
using dictionary::Favorite;

namespace {

const QString prompt = QStringLiteral(
    "Clique em \"Verificar\" para checar se existem atualizações do banco de dados do "
    "Dicionário Obravix disponíveis.");
const QString newer = QStringLiteral("Existe uma atualização do banco de dados disponível para o "
                                     "dicionário. Clique em Atualizar para instalar.");
const QString upToDate =
    QStringLiteral("O banco de dados do dicionário Obravix está atualizado. :)");
const QString failed = QStringLiteral("Ocorreu um erro ao baixar as atualizações. Verifique se "
                                      "existe uma conexão à Internet ativa.");
const QString done = QStringLiteral("O download da atualização foi concluído com sucesso.\r\n\r\n"
                                    "É necessário fechar o programa para aplicar a atualização.");

QByteArray manifest(int version)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CONFIG><TApplication>"
                          "<frmPrincipal versao=\"%1\"/></TApplication></CONFIG>\n")
        .arg(version)
        .toUtf8();
}

#ifdef Q_OS_WIN
// Windows judges an installer with its own trusted roots (the test authority
// is not among them, and wine's check accepts any chain): the cases that need
// a verdict run only where the system gives that verdict.
SignatureVerdict systemVerdict(const QByteArray& installer)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("instalador.exe")));
    if (!file.open(QIODevice::WriteOnly) || file.write(installer) != installer.size()) return {};
    file.close();
    return verifyInstallerSignature(file.fileName(), QStringLiteral("Obravix")).verdict;
}
#endif

QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUpdates : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<WebService> service;
    // What the service answers for the manifest and for any installer; an
    // empty optional answers 404.
    std::optional<QByteArray> manifestBody;
    std::optional<QByteArray> installerBody;
    bool stallInstaller = false; // the service goes silent in the middle of it

    void launch(int installed, bool checkupdate, bool infupdate = false,
                const QList<Favorite>& favorites = {})
    {
        program = std::make_unique<ProgramFixture>();
        QVERIFY(program->installation->createDatabase(
            {{"viga", "Viga", "Peça estrutural", "", "", "", "", ""}}, installed, favorites));
        Installation::Settings s;
        s.checkupdate = checkupdate;
        s.infupdate = infupdate;
        program->installation->writeSettings(s);
        SettingsStore store;
        QVERIFY(store.openWrite());
        store.writeText(settings::Key::WebServiceHost, service->host());
        store.writeText(settings::Key::InstallerCaFile, QStringLiteral(FIXTURES "/test-ca.pem"));
        store.close();
        QVERIFY(program->launch());
    }

    template <typename T = QWidget> T* w(const char* name) const
    {
        return program->child<T>(QLatin1String(name));
    }
    QString label(const char* name) const { return w<QLabel>(name)->text(); }
    QToolButton* button() const { return w<QToolButton>("SpeedButton50"); }

    QStringList targets() const
    {
        QStringList t;
        for (const WebRequest& r : service->requests())
            t << QString::fromLatin1(r.method + ' ' + r.target);
        return t;
    }

    QString installerFile() const { return program->installation->file("update/update.exe"); }

    static void skipUnlessAccepted()
    {
#ifdef Q_OS_WIN
        if (systemVerdict(fixture("good.exe")) != SignatureVerdict::Valid)
            QSKIP("this Windows does not trust the test authority that signed good.exe");
#endif
    }
    QString backupFile() const
    {
        return program->installation->file("update/backup.sql");
    }

private slots:
    void initTestCase()
    {
        useTestSettingsLocation();
        qputenv("no_proxy", "127.0.0.1");
        WebClient::setDefaultTimeout(5000);
    }

    void init()
    {
        service = std::make_unique<WebService>();
        manifestBody.reset();
        installerBody.reset();
        stallInstaller = false;
        service->setHandler([this](const WebRequest& r) -> std::optional<WebReply> {
            WebReply reply;
            std::optional<QByteArray> body;
            if (r.target == "/dararozuru/webservice/update.xml")
                body = manifestBody;
            else if (r.target.startsWith("/dararozuru/webservice/update") &&
                     r.target.endsWith(".exe"))
                body = installerBody;
            else
                return std::nullopt; // the posts, as the service answers them
            if (body)
                reply.body = *body;
            else
                reply.status = 404;
            if (stallInstaller && r.target.endsWith(".exe")) reply.stallAfter = 1000;
            return reply;
        });
        QVERIFY(service->listen());
    }

    void cleanup()
    {
        program.reset();
        service.reset();
    }

    // ---- The panel after the start

    void startPanel_data()
    {
        QTest::addColumn<bool>("checkupdate");
        QTest::addColumn<int>("available"); // -1: the fetch fails
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("versions");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        const QString start = QStringLiteral("Versão instalada:  #5\r\nVersão disponível:  #%1");
        QTest::newRow("check off") << false << 8 << prompt << start.arg(0) << "Verificar" << true;
        QTest::newRow("fetch failed") << true << -1 << "" << start.arg(0) << "Atualizar" << false;
        QTest::newRow("newer") << true << 8 << newer << start.arg(8) << "Atualizar" << true;
        QTest::newRow("same") << true << 5 << upToDate << start.arg(5) << "Atualizar" << false;
        QTest::newRow("older") << true << 4 << upToDate << start.arg(4) << "Atualizar" << false;
        QTest::newRow("not a manifest")
            << true << 0 << upToDate << start.arg(0) << "Atualizar" << false;
    }
    void startPanel()
    {
        QFETCH(bool, checkupdate);
        QFETCH(int, available);
        QFETCH(QString, sentence);
        QFETCH(QString, versions);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        if (available > 0)
            manifestBody = manifest(available);
        else if (available == 0)
            manifestBody = QByteArray("<!DOCTYPE x [<!ENTITY a \"1\">]><CONFIG/>");
        launch(5, checkupdate);
        QCOMPARE(label("Label15"), sentence);
        QCOMPARE(label("Label14"), versions);
        QCOMPARE(button()->text(), caption);
        QCOMPARE(button()->isEnabled(), enabled);
        QCOMPARE(targets().size(), checkupdate ? 1 : 0);
    }

    void noticeFollowsOnlyAStartUpCheck_data()
    {
        QTest::addColumn<bool>("infupdate");
        QTest::newRow("after a normal start") << false;
        QTest::newRow("right after an update") << true;
    }
    void noticeFollowsOnlyAStartUpCheck()
    {
        QFETCH(bool, infupdate);
        manifestBody = manifest(8);
        launch(5, true, infupdate);
        const auto boxes = program->scripted.eventsOf(Kind::Message);
        const bool noticed = std::any_of(boxes.begin(), boxes.end(), [](const auto& e) {
            return e.caption == QStringLiteral("Atualização disponível");
        });
        QCOMPARE(noticed, !infupdate);
        QCOMPARE(w<QLabel>("Label15")->palette().color(QPalette::WindowText) == QColor(255, 0, 0),
                 !infupdate);
    }

    void staleManifestGoesAtTheStart()
    {
        // Also with the check off, before anything else.
        program = std::make_unique<ProgramFixture>();
        QVERIFY(
            program->installation->createDatabase({{"viga", "Viga", "", "", "", "", "", ""}}, 5));
        program->installation->writeSettings();
        program->installation->writeFile(QStringLiteral("update/update.xml"), manifest(9));
        QVERIFY(program->launch());
        QVERIFY(!QFile::exists(program->installation->file("update/update.xml")));
        QCOMPARE(label("Label14"),
                 QStringLiteral("Versão instalada:  #5\r\nVersão disponível:  #0"));
    }

    // ---- "Verificar"

    void checkByClick_data()
    {
        QTest::addColumn<int>("available"); // -1: the fetch fails
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("versions");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        const QString start = QStringLiteral("Versão instalada:  #5\r\nVersão disponível:  #0");
        const QString click = QStringLiteral("Versão instalada: 5\r\nVersão atual: %1");
        QTest::newRow("fetch failed") << -1 << prompt << start << "Verificar" << true;
        QTest::newRow("newer") << 6 << newer << click.arg(6) << "Atualizar" << true;
        QTest::newRow("same") << 5 << upToDate << click.arg(5) << "Atualizar" << false;
    }
    void checkByClick()
    {
        QFETCH(int, available);
        QFETCH(QString, sentence);
        QFETCH(QString, versions);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        if (available > 0) manifestBody = manifest(available);
        launch(5, false);
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        QCOMPARE(label("Label15"), sentence);
        QCOMPARE(label("Label14"), versions);
        QCOMPARE(button()->text(), caption);
        QCOMPARE(button()->isEnabled(), enabled);
        // No box either way: neither the failure nor the notice of a start-up check.
        QVERIFY(program->scripted.eventsOf(Kind::Message).isEmpty());
        QCOMPARE(label("Label15").isEmpty(), false);
        QVERIFY(w<QLabel>("Label15")->palette().color(QPalette::WindowText) != QColor(255, 0, 0));
    }

    // ---- "Atualizar": download, verification, backup and hand-over

    void oneVersionAtATime_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("target");
        QTest::newRow("5 to 8") << 8 << 6;
        QTest::newRow("5 to 6") << 6 << 6;
    }
    void oneVersionAtATime()
    {
        QFETCH(int, available);
        QFETCH(int, target);
        manifestBody = manifest(available);
        launch(5, true);
        program->click(QStringLiteral("SpeedButton50"));
        const QString n = QString::number(target);
        QCOMPARE(targets(), QStringList({"GET /dararozuru/webservice/update.xml",
                                         "POST /dararozuru/webservice/update.php?",
                                         "GET /dararozuru/webservice/update" + n + ".exe"}));
        QCOMPARE(service->requests().at(1).body, ("ver=" + n).toUtf8());
    }

    void verifiedInstallerIsHandedOver()
    {
        skipUnlessAccepted();
        manifestBody = manifest(6);
        installerBody = fixture("good.exe");
        const QList<Favorite> favorites = {
            {"Caixa \"d'água\"", "caixa", "Reservatório.\r\nSegunda linha"},
            {"Viga", "viga", "Peça estrutural"},
        };
        launch(5, true, false, favorites);
        program->scripted.runsInstaller = true;
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));

        QCOMPARE(program->scripted.messageTexts(), QStringList{done});
        const auto opened = program->scripted.eventsOf(Kind::ShellOpen);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().caption, QDir::toNativeSeparators(installerFile()));
        QCOMPARE(opened.first().text, QStringLiteral("/PASSWORD=kwo7"));
        QCOMPARE(fixture("good.exe"), [&] {
            QFile f(installerFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        QVERIFY(!program->window->isVisible()); // the program ends for the installer
        QVERIFY(w<QProgressBar>("ProgressBar")->isHidden());
        QVERIFY(QFile::exists(backupFile()));

        // The installer leaves the backup and sets infupdate; the next start
        // puts the favourites back exactly and removes the file.
        const QByteArray backup = [&] {
            QFile f(backupFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        program.reset();
        program = std::make_unique<ProgramFixture>();
        QVERIFY(
            program->installation->createDatabase({{"viga", "Viga", "", "", "", "", "", ""}}, 6));
        Installation::Settings s;
        s.infupdate = true;
        program->installation->writeSettings(s);
        program->installation->writeFile(QStringLiteral("update/backup.sql"), backup);
        QVERIFY(program->launch());
        Dataset* fav = program->dm->SQLQuery2;
        QCOMPARE(fav->recordCount(), 2);
        for (int row = 0; row < 2; ++row) {
            fav->moveTo(row);
            QCOMPARE(fav->fieldByName(QStringLiteral("nome")), favorites[row].nome);
            QCOMPARE(fav->fieldByName(QStringLiteral("significado")), favorites[row].significado);
        }
        QVERIFY(!QFile::exists(program->installation->file("update/backup.sql")));
    }

    void installerThatCannotRunHere()
    {
        skipUnlessAccepted();
        manifestBody = manifest(6);
        installerBody = fixture("good.exe");
        launch(5, true);
        program->scripted.runsInstaller = false;
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        const QStringList texts = program->scripted.messageTexts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.first(), done);
        QVERIFY(texts.last().contains(QDir::toNativeSeparators(installerFile())));
        QVERIFY(program->scripted.eventsOf(Kind::ShellOpen).isEmpty());
        QVERIFY(program->window->isVisible());
        QVERIFY(QFile::exists(installerFile()));
        // No favourites: no backup file.
        QVERIFY(!QFile::exists(backupFile()));
    }

    void installerThatDoesNotStart()
    {
        skipUnlessAccepted();
        manifestBody = manifest(6);
        installerBody = fixture("good.exe");
        launch(5, true, false, {{"Viga", "viga", "Peça"}});
        program->scripted.runsInstaller = true;
        program->scripted.shellOpens = false;
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        QCOMPARE(program->scripted.messageTexts().size(), 2);
        QVERIFY(program->scripted.messageTexts().last().startsWith(
            QStringLiteral("Não foi possível iniciar o instalador")));
        QVERIFY(program->window->isVisible());
        QVERIFY(QFile::exists(backupFile())); // kept for the next attempt
        QVERIFY(button()->isEnabled());
    }

    void closingDuringADownloadCancelsIt()
    {
        manifestBody = manifest(6);
        installerBody = QByteArray(200000, 'x');
        stallInstaller = true;
        launch(5, true);
        program->scripted.events.clear();
        // The window keeps answering during the download: it can be closed.
        QTimer::singleShot(300, program->window, [this] { program->window->close(); });
        QElapsedTimer clock;
        clock.start();
        program->click(QStringLiteral("SpeedButton50"));
        QVERIFY(clock.elapsed() < 4000); // well before the 5 s stall time-out
        QVERIFY(!program->window->isVisible());
        QCOMPARE(runningRequestCount(), 0);
        QVERIFY(program->scripted.messageTexts().isEmpty());
        QVERIFY(!QFile::exists(installerFile()));
    }

    void rejectedInstallers_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: 404
        QTest::newRow("not found") << QByteArray();
        QTest::newRow("unsigned") << fixture("unsigned.exe");
        QTest::newRow("code changed") << fixture("tampered-code.exe");
        QTest::newRow("signature changed") << fixture("tampered-signature.exe");
        QTest::newRow("other publisher") << fixture("wrong-publisher.exe");
        QTest::newRow("foreign authority") << fixture("foreign-ca.exe");
        QTest::newRow("not for code") << fixture("no-codesigning.exe");
        QTest::newRow("data appended") << fixture("appended.exe");
        QTest::newRow("truncated") << fixture("good.exe").left(3000);
    }
    void rejectedInstallers()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!body.isNull() || QTest::currentDataTag() == QLatin1String("not found"));
#ifdef Q_OS_WIN
        if (!body.isEmpty() && systemVerdict(body) == SignatureVerdict::Valid)
            QSKIP("the system's signature check accepts this file here (wine's accepts any chain)");
#endif
        manifestBody = manifest(6);
        if (!body.isEmpty()) installerBody = body;
        launch(5, true, false, {{"Viga", "viga", "Peça"}});
        program->scripted.runsInstaller = true;
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        QCOMPARE(program->scripted.messageTexts(), QStringList{failed});
        QVERIFY(program->scripted.eventsOf(Kind::ShellOpen).isEmpty());
        QVERIFY(!QFile::exists(installerFile()));
        QVERIFY(!QFile::exists(backupFile()));
        const QStringList left = QDir(program->installation->file("update")).entryList(QDir::Files);
        QCOMPARE(left, QStringList{"update.xml"}); // no partial file either
        // Ready for another attempt.
        QVERIFY(program->window->isVisible());
        QVERIFY(button()->isEnabled());
        QCOMPARE(button()->text(), QStringLiteral("Atualizar"));
        QCOMPARE(label("Label19"), QStringLiteral("Baixando..."));
        QVERIFY(w<QProgressBar>("ProgressBar")->isHidden());
    }
};

QTEST_MAIN(TestUpdates)
#include "test_updates.moc"
