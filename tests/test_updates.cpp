// The update path through the real main window against a local stand-in for
// the maker's web service: the panel after each start and each click, the
// start-up check that answers late, the verified download with its favourites
// backup and hand-over, its limits and its cancellation, the restore at the
// next start, and a system where the maker's installer cannot run.

#include "app/startup.h"
#include "data/dataset.h"
#include "data/dictionary.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/updatepanel.h"
#include "net/webclient.h"
#include "platform/scriptedplatform.h"
#include "settings/settingsstore.h"
#include "signature/signature.h"
#include "support/fixture.h"
#include "support/program.h"
#include "update/updateservice.h"
#include "webservice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using Kind = platform::ScriptedPlatform::Kind;
using dictionary::Favorite;

namespace {

// Exact panel and box texts that the tests compare against. A change to the program's wording has
// to be made here too.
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
const QString notice = QStringLiteral("Atualização disponível");
const QString checking = QStringLiteral("Verificando por atualizações...");

// Builds a minimal update manifest whose only variable is the version attribute. manifest(8) makes
// the panel show "#8" as available.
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
SignatureResult systemResult(const QByteArray& installer)
{
    // The temporary directory lasts until return, so the written copy exists through verification
    // and is removed afterwards.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("instalador.exe")));
    // If the installer cannot be written, a default-constructed result is returned without asking
    // the system.
    if (!file.open(QIODevice::WriteOnly) || file.write(installer) != installer.size()) return {};
    file.close();
    return verifyInstallerSignature(file.fileName(), QStringLiteral("Obravix"));
}

SignatureVerdict systemVerdict(const QByteArray& installer)
{
    return systemResult(installer).verdict;
}
#endif

// Reads a file from the FIXTURES folder. When the file cannot be opened it returns a null array,
// which rejectedInstallers guards against.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Drives the program through ProgramFixture against a WebService on the local machine. init
// creates the service and the reply settings, launch starts the program, and cleanup destroys the
// program before the service.
class TestUpdates : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;
    // Created anew in init for every test, so requests() and targets() list only the current
    // test's requests.
    std::unique_ptr<WebService> service;
    // What the service answers for the manifest and for any installer; an
    // empty optional answers 404. The shapes say how (late, stalling, sized).
    std::optional<QByteArray> manifestBody;
    std::optional<QByteArray> installerBody;
    WebReply manifestShape;
    WebReply installerShape;

    // Settings and the service host are written before the program starts, because the start-up
    // check reads them during launch. watchNotice is set before launch because the notice can come
    // during the start.
    void launch(int installed, bool checkupdate, bool infupdate = false,
                const QList<Favorite>& favorites = {})
    {
        program = std::make_unique<ProgramFixture>();
        // The installed database holds one dictionary row, the given version number and any seeded
        // favourites.
        QVERIFY(program->installation->createDatabase(
            {{"viga", "Viga", "Peça estrutural", "", "", "", "", ""}}, installed, favorites));
        Installation::Settings s;
        s.checkupdate = checkupdate;
        s.infupdate = infupdate;
        program->installation->writeSettings(s);
        SettingsStore store;
        QVERIFY(store.openWrite());
        store.writeText(settings::Key::WebServiceHost, service->host());
        // Installer signatures are checked against the test authority's certificate. On Windows
        // the system's own verdict is what skipUnlessAccepted probes.
        store.writeText(settings::Key::InstallerCaFile, QStringLiteral(FIXTURES "/test-ca.pem"));
        store.close();
        // Where the maker's installer runs; a test of another system says so.
        program->scripted.runsInstaller = true;
        watchNotice();
        QVERIFY(program->launch());
    }

    // Writes one setting while the program is already running. This is used where a test needs the
    // program to read a value later than its start.
    void setSetting(settings::Key key, const QString& value)
    {
        SettingsStore store;
        QVERIFY(store.openWrite());
        store.writeText(key, value);
    }

    // Whether the notice came, and whether the main window was on screen and
    // in front when it did.
    struct NoticeSeen
    {
        int shown = 0;
        bool overTheWindow = false;
    };
    NoticeSeen seen;
    // Counting restarts on each launch. onBox sees every box, but only boxes with the notice
    // caption count, and overTheWindow reflects the state when the last notice appeared.
    void watchNotice()
    {
        seen = NoticeSeen();
        program->scripted.onBox = [this](const platform::ScriptedPlatform::Event& e) {
            if (e.caption != notice) return;
            MainWindow* window = program->startup->windows().frmPrincipal;
            ++seen.shown;
            seen.overTheWindow = window->isVisible() && window->windowHandle() &&
                                 window->windowHandle()->isExposed() &&
                                 QApplication::activeWindow() == window;
        };
    }

    // Finds a child widget of the program by object name, cast to the requested type.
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

    // Only Windows can skip here. Elsewhere good.exe is judged against the test authority set in
    // launch.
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
    QStringList updateFolder() const
    {
        // Only files are listed, hidden ones included, so a partial download or a leftover backup
        // would show up in the comparison.
        return QDir(program->installation->file("update")).entryList(QDir::Files | QDir::Hidden);
    }
    QToolButton* letterN() const
    {
        return w<QToolButton>("SpeedButton14");
    }

private slots:
    void initTestCase()
    {
        useTestSettingsLocation();
        // Keeps requests to the loopback service away from any proxy set in the environment.
        qputenv("no_proxy", "127.0.0.1");
        // The program's own silence limit stays: no test here waits for it,
        // and one checks it.
    }

    void init()
    {
        // Bodies and shapes are reset so that no earlier test or data row leaks its answers into
        // the next.
        service = std::make_unique<WebService>();
        manifestBody.reset();
        installerBody.reset();
        manifestShape = WebReply();
        installerShape = WebReply();
        service->setHandler([this](const WebRequest& r) -> std::optional<WebReply> {
            WebReply reply;
            std::optional<QByteArray> body;
            // The manifest is matched by its exact path. Any update*.exe path gets the installer
            // settings, so whatever version number the program asks for receives the same body.
            if (r.target == "/dararozuru/webservice/update.xml") {
                reply = manifestShape;
                body = manifestBody;
            } else if (r.target.startsWith("/dararozuru/webservice/update") &&
                       r.target.endsWith(".exe")) {
                reply = installerShape;
                body = installerBody;
            } else {
                // Anything else, including the POST, gets no reply from this handler.
                return std::nullopt; // the posts, as the service answers them
            }
            // A set body is served as the reply. With no body and a negative generatedSize the
            // answer is 404. With no body and a generatedSize of zero or more, the reply's own
            // generated size decides, as installerSizeLimit uses.
            if (body)
                reply.body = *body;
            else if (reply.generatedSize < 0)
                reply.status = 404;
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
        // The start-up wording: two spaces and a '#' before each number. A check started by click
        // uses different wording, as checkByClick_data shows.
        const QString start = QStringLiteral("Versão instalada:  #5\r\nVersão disponível:  #%1");
        QTest::newRow("check off") << false << 8 << prompt << start.arg(0) << "Verificar" << true;
        // When the start-up fetch fails, the sentence stays empty and the button is disabled. A
        // failed check by click brings the prompt back instead.
        QTest::newRow("fetch failed") << true << -1 << "" << start.arg(0) << "Atualizar" << false;
        QTest::newRow("newer") << true << 8 << newer << start.arg(8) << "Atualizar" << true;
        QTest::newRow("same") << true << 5 << upToDate << start.arg(5) << "Atualizar" << false;
        QTest::newRow("older") << true << 4 << upToDate << start.arg(4) << "Atualizar" << false;
        // A document with no versioned element counts as version 0, which is not newer than 5, so
        // the panel says it is up to date.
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
        // With available at -1 no body is set, so the handler answers the manifest request with
        // 404.
        if (available > 0)
            manifestBody = manifest(available);
        else if (available == 0)
            manifestBody = QByteArray("<!DOCTYPE x [<!ENTITY a \"1\">]><CONFIG/>");
        launch(5, checkupdate);
        QCOMPARE(label("Label15"), sentence);
        QCOMPARE(label("Label14"), versions);
        QCOMPARE(button()->text(), caption);
        QCOMPARE(button()->isEnabled(), enabled);
        // The start-up check makes exactly one request, the manifest, and makes none when the
        // check is off.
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
        // infupdate marks a start right after an update, and on such a start the available-update
        // notice box is not shown.
        QCOMPARE(seen.shown, infupdate ? 0 : 1);
        // Over the main window once it is up, never alone on the desktop before it.
        QCOMPARE(seen.overTheWindow, !infupdate);
        // When the notice shows, the panel sentence is painted red as well.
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
        // A manifest left over from earlier announces version 9. If it were read, the panel would
        // offer an update; the start deletes it instead, and the panel shows #0.
        program->installation->writeFile(QStringLiteral("update/update.xml"), manifest(9));
        QVERIFY(program->launch());
        QVERIFY(!QFile::exists(program->installation->file("update/update.xml")));
        QCOMPARE(label("Label14"),
                 QStringLiteral("Versão instalada:  #5\r\nVersão disponível:  #0"));
    }

    // ---- The start-up check on a slow or broken service

    void lateAnswerFillsThePanelAfterTheStart()
    {
        manifestBody = manifest(8);
        // The manifest reply comes 1.5 s after the splash stops waiting, so launch must return
        // while the request is still open.
        manifestShape.delayMs = update::startupCheckWaitMs + 1500;
        QElapsedTimer clock;
        clock.start();
        launch(5, true);
        // The splash gave up waiting; the window is up and says what goes on.
        QCOMPARE_LT(clock.elapsed(), manifestShape.delayMs);
        QCOMPARE(label("Label15"), checking);
        QCOMPARE(label("Label14"),
                 QStringLiteral("Versão instalada:  #5\r\nVersão disponível:  #0"));
        QVERIFY(!button()->isEnabled());
        QCOMPARE(seen.shown, 0);

        // QTRY keeps events running until the late reply lands. Ten seconds covers the extra delay
        // with room to spare.
        QTRY_COMPARE_WITH_TIMEOUT(label("Label15"), newer, 10000);
        QCOMPARE(label("Label14"),
                 QStringLiteral("Versão instalada:  #5\r\nVersão disponível:  #8"));
        QVERIFY(button()->isEnabled());
        QCOMPARE(button()->text(), QStringLiteral("Atualizar"));
        // The notice comes after the window is up, so it appears over the window.
        QTRY_COMPARE(seen.shown, 1);
        QVERIFY(seen.overTheWindow);
        QCOMPARE(w<QLabel>("Label15")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }

    void stalledServiceDoesNotHoldTheSplash()
    {
        manifestBody = manifest(8);
        // The reply sends its headers and then no body bytes at all.
        manifestShape.stallAfter = 0; // the headers, then silence
        QElapsedTimer clock;
        clock.start();
        launch(5, true);
        // Three seconds of slack over the splash's wait, well short of any wait for the stalled
        // reply.
        QCOMPARE_LT(clock.elapsed(), update::startupCheckWaitMs + 3000);
        QCOMPARE(label("Label15"), checking);
        QCOMPARE(runningRequestCount(), 1);
        // The check goes on with the program's own silence limit: 90 seconds
        // without a byte, never overridden here.
        const auto clients = program->window->findChildren<WebClient*>();
        QCOMPARE(clients.size(), 1);
        // The web client's silence limit, in milliseconds: 90000 is 90 seconds.
        QCOMPARE(clients.first()->timeout(), 90000);

        // The window answers meanwhile, and closing it ends the check.
        program->click(QStringLiteral("SpeedButton22")); // "V"
        // The panel switches while the request hangs, which shows the window still handles input.
        QCOMPARE(program->panelInFront(), QStringLiteral("Panel2"));
        program->window->close();
        // Closing the window ends the hanging request. No box appears and nothing is written to
        // the update folder.
        QTRY_COMPARE(runningRequestCount(), 0);
        QCOMPARE(seen.shown, 0);
        QCOMPARE(updateFolder(), QStringList());
    }

    void oversizedManifest_data()
    {
        QTest::addColumn<bool>("atStart"); // or by "Verificar"
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("sendLength");
        QTest::addColumn<int>("available"); // -1: the fetch fails
        // Every size case runs twice, once through the start-up check and once through a click on
        // the button.
        for (const bool atStart : {true, false}) {
            const char* when = atStart ? "at the start, " : "by click, ";
            // One byte over the 64 KiB limit, with the length announced, is refused. So is 8 MiB
            // sent without a length. Exactly 64 KiB is accepted, so the limit is inclusive.
            QTest::addRow("%sannounced too large", when)
                << atStart << qint64(64 * 1024 + 1) << true << -1;
            QTest::addRow("%stoo large without length", when)
                << atStart << qint64(8 * 1024 * 1024) << false << -1;
            QTest::addRow("%sas large as a manifest may be", when)
                << atStart << qint64(64 * 1024) << false << 8;
        }
    }
    void oversizedManifest()
    {
        QFETCH(bool, atStart);
        QFETCH(qint64, size);
        QFETCH(bool, sendLength);
        QFETCH(int, available);
        // A well-formed manifest padded with a comment to the size.
        const QByteArray head = manifest(8) + "<!--";
        // The comment padding makes the body exactly size bytes: for 65536, the padding is 65536 -
        // head.size() - 3, and "-->" adds the last 3.
        manifestBody = head + QByteArray(size - head.size() - 3, 'x') + "-->";
        manifestShape.sendLength = sendLength;
        launch(5, atStart);
        if (!atStart) program->click(QStringLiteral("SpeedButton50"));
        // An accepted manifest enables "Atualizar". A manifest refused at the start leaves the
        // button disabled, and one refused by click leaves "Verificar" enabled.
        QCOMPARE(button()->isEnabled(), available > 0 || !atStart);
        if (available > 0) {
            QCOMPARE(label("Label15"), newer);
            // An accepted manifest is kept as update.xml in the update folder. A refused one
            // leaves the folder empty.
            QCOMPARE(updateFolder(), QStringList{"update.xml"});
        } else {
            QCOMPARE(label("Label15"), atStart ? QString() : prompt);
            QCOMPARE(updateFolder(), QStringList()); // nothing of it kept
        }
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
        // After a click the version line has one space, no '#', and the word "atual" for the
        // available version.
        const QString click = QStringLiteral("Versão instalada: 5\r\nVersão atual: %1");
        // A failed check by click restores the start wording with #0, the prompt and the
        // "Verificar" caption.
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
        // Events from the start are cleared, so only the boxes raised by the click are inspected.
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        QCOMPARE(label("Label15"), sentence);
        QCOMPARE(label("Label14"), versions);
        QCOMPARE(button()->text(), caption);
        QCOMPARE(button()->isEnabled(), enabled);
        // No box either way: neither the failure nor the notice of a start-up check.
        QVERIFY(program->scripted.eventsOf(Kind::Message).isEmpty());
        QCOMPARE(label("Label15").isEmpty(), false);
        // A check by click never paints the sentence red; only the start-up notice does.
        QVERIFY(w<QLabel>("Label15")->palette().color(QPalette::WindowText) != QColor(255, 0, 0));
    }

    // What the button does follows the panel's state: a caption changed from
    // outside (a translation, a style) changes nothing of it.
    void buttonFollowsThePanelNotItsCaption()
    {
        manifestBody = manifest(6);
        installerBody = fixture("good.exe");
        launch(5, false, false, {{"Viga", "viga", "Peça"}});
        UpdatePanel* panel = program->window->updatePanel();
        QCOMPARE(panel->state(), UpdatePanel::State::Unchecked);
        // The caption says "Atualizar" while the state is Unchecked, yet the click only checks and
        // makes the single manifest request.
        button()->setText(QStringLiteral("Atualizar"));
        program->click(QStringLiteral("SpeedButton50"));
        QCOMPARE(targets(), QStringList{"GET /dararozuru/webservice/update.xml"});
        QCOMPARE(panel->state(), UpdatePanel::State::Checked);

        // The caption now says "Verificar" while the state is Checked, and the click downloads and
        // hands over the installer.
        button()->setText(QStringLiteral("Verificar"));
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        // Three requests in all: the manifest GET, the POST and the installer GET.
        QCOMPARE(targets().size(), 3); // the notice and the installer
        QCOMPARE(program->scripted.messageTexts(), QStringList{done});
        QCOMPARE(program->scripted.eventsOf(Kind::ShellOpen).size(), 1);
    }

    // ---- "Atualizar": download, verification, backup and hand-over

    void oneVersionAtATime_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("target");
        // From version 5, with 8 available, the download asks for version 6, one past the
        // installed one and not the newest.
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
        // The POST body names the version that is about to be fetched, for example "ver=6".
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
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));

        QCOMPARE(program->scripted.messageTexts(), QStringList{done});
        // Held from after the box until the process has started.
        QList<Kind> order;
        for (const auto& e : std::as_const(program->scripted.events))
            if (e.kind != Kind::Sleep) order << e.kind;
        QCOMPARE(order,
                 QList<Kind>({Kind::Message, Kind::HoldFile, Kind::ShellOpen, Kind::ReleaseFile}));
        // The held file and the opened file are the installer path, in native separators.
        QCOMPARE(program->scripted.eventsOf(Kind::HoldFile).first().caption,
                 QDir::toNativeSeparators(installerFile()));
        const auto opened = program->scripted.eventsOf(Kind::ShellOpen);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().caption, QDir::toNativeSeparators(installerFile()));
        QCOMPARE(opened.first().text, QStringLiteral("/PASSWORD=kwo7"));
        // The saved installer must be byte for byte the file that was served.
        QCOMPARE(fixture("good.exe"), [&] {
            QFile f(installerFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        // The window hides, so the program ends and the installer can run.
        QVERIFY(!program->window->isVisible()); // the program ends for the installer
        QVERIFY(w<QProgressBar>("ProgressBar")->isHidden());
        // The backup in its documented form: one statement a line in slug order,
        // quotes doubled, CR LF.
        const QByteArray backup = [&] {
            QFile f(backupFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // One INSERT per line, in slug order ("caixa" before "viga"). Double quotes inside a value
        // are doubled, and the CR LF inside a meaning is written as it is.
        QCOMPARE(backup,
                 QByteArray("INSERT OR IGNORE INTO favoritos VALUES (\"Caixa \"\"d'água\"\"\", "
                            "\"caixa\", \"Reservatório.\r\nSegunda linha\");\r\n"
                            "INSERT OR IGNORE INTO favoritos VALUES (\"Viga\", \"viga\", "
                            "\"Peça estrutural\");\r\n"));

        // The installer leaves the backup and sets infupdate; the next start
        // puts the favourites back exactly and removes the file.
        program.reset();
        // Recreates what the installer leaves behind: database version 6, infupdate set, and the
        // backup in the update folder.
        program = std::make_unique<ProgramFixture>();
        QVERIFY(
            program->installation->createDatabase({{"viga", "Viga", "", "", "", "", "", ""}}, 6));
        Installation::Settings s;
        s.infupdate = true;
        program->installation->writeSettings(s);
        program->installation->writeFile(QStringLiteral("update/backup.sql"), backup);
        QVERIFY(program->launch());
        // Only the name and meaning fields are compared, row by row in the seeded order.
        const QList<Favorites::Favorite> fav = program->dm->favorites().all();
        QCOMPARE(fav.size(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(fav[row].nome, favorites[row].nome);
            QCOMPARE(fav[row].significado, favorites[row].significado);
        }
        // After restoring the favourites, the start removes the backup so it is not applied twice.
        QVERIFY(!QFile::exists(program->installation->file("update/backup.sql")));
    }

    void systemWhereTheInstallerCannotRun()
    {
        skipUnlessAccepted();
        manifestBody = manifest(6);
        installerBody = fixture("good.exe");
        launch(5, true, false, {{"Viga", "viga", "Peça"}});
        // Switched off after launch, so the start-up check runs normally and only the click meets
        // a system that cannot run the installer.
        program->scripted.runsInstaller = false;
        // The check still tells what is available.
        QCOMPARE(label("Label15"), newer);
        QCOMPARE(label("Label14"),
                 QStringLiteral("Versão instalada:  #5\r\nVersão disponível:  #6"));
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));

        // One plain answer: the system's package, not a file that cannot run here.
        const auto boxes = program->scripted.eventsOf(Kind::Message);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, platform::Icon::Information);
        QVERIFY(boxes.first().text.contains(QStringLiteral("pacote do programa")));
        QVERIFY(!boxes.first().text.contains(QStringLiteral("concluído")));
        // On such a system the click makes no POST and no download, and the update folder keeps
        // only the manifest.
        QCOMPARE(targets(), QStringList{"GET /dararozuru/webservice/update.xml"});
        QCOMPARE(updateFolder(), QStringList{"update.xml"});
        QVERIFY(program->scripted.eventsOf(Kind::ShellOpen).isEmpty());
        // Said once: the panel keeps the way and stops offering the download.
        QCOMPARE(label("Label15"), QStringLiteral("Atualize o pacote do programa pelo gerenciador "
                                                  "de programas do sistema para instalar a nova "
                                                  "versão."));
        QVERIFY(w<QLabel>("Label15")->palette().color(QPalette::WindowText) != QColor(255, 0, 0));
        QVERIFY(!button()->isEnabled());
        // The download button is off, while the rest of the window, such as the letter button,
        // stays usable.
        QVERIFY(letterN()->isEnabled());
        QVERIFY(program->window->isVisible());
    }

    void installerThatDoesNotStart()
    {
        skipUnlessAccepted();
        manifestBody = manifest(6);
        installerBody = fixture("good.exe");
        launch(5, true, false, {{"Viga", "viga", "Peça"}});
        // The shell open fails, so the installer never starts.
        program->scripted.shellOpens = false;
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        // Two boxes: first the download-finished message, then the failure to start the installer.
        QCOMPARE(program->scripted.messageTexts().size(), 2);
        QVERIFY(program->scripted.messageTexts().last().startsWith(
            QStringLiteral("Não foi possível iniciar o instalador")));
        QVERIFY(program->window->isVisible());
        // The window stays and the backup is kept, so a later attempt can go ahead.
        QVERIFY(QFile::exists(backupFile())); // kept for the next attempt
        QVERIFY(button()->isEnabled());
    }

    // Whoever can write the update folder may replace the proven installer before it
    // starts: it is proven again once held, and a replaced file is never started.
    void installerReplacedBeforeItStarts_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("error"); // the box after the closing message
        // A replaced installer is caught by the second signature check, which reports that the
        // publisher is wrong.
        const QString replaced = failed + "\r\nMotivo: o instalador não foi assinado por Obravix.";
        QTest::newRow("while the box is open") << QStringLiteral("box") << replaced;
        QTest::newRow("just before the hold") << QStringLiteral("hold") << replaced;
        // When the file cannot be held at all, the attempt ends with the plain download error and
        // no reason line.
        QTest::newRow("cannot be held") << QStringLiteral("no hold") << failed;
    }
    void installerReplacedBeforeItStarts()
    {
        QFETCH(QString, when);
        QFETCH(QString, error);
        manifestBody = manifest(6);
        installerBody = fixture("good.exe");
        launch(5, true, false, {{"Viga", "viga", "Peça"}});
        auto& scripted = program->scripted;
        scripted.runsInstaller = true;
        scripted.events.clear();
        // Overwrites the downloaded installer with a file signed by another publisher.
        const auto replace = [this] {
            QFile f(installerFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(f.write(fixture("wrong-publisher.exe")) > 0);
        };
        if (when == QLatin1String("box"))
            scripted.onBox = [replace](const auto& box) {
                if (box.text == done) replace();
            };
        else if (when == QLatin1String("hold"))
            scripted.onHold = [replace](const QString&) { replace(); };
        else
            scripted.holdsFiles = false;
        program->click(QStringLiteral("SpeedButton50"));

        QCOMPARE(scripted.messageTexts(), QStringList({done, error}));
        QVERIFY(scripted.eventsOf(Kind::ShellOpen).isEmpty());
        // A replaced installer is deleted, never started.
        QVERIFY(!QFile::exists(installerFile()));
        QVERIFY(program->window->isVisible());
        QVERIFY(button()->isEnabled());
        // A hold begun is released.
        QCOMPARE(scripted.eventsOf(Kind::ReleaseFile).size(),
                 scripted.eventsOf(Kind::HoldFile).size());
    }

    void closingDuringADownloadCancelsIt()
    {
        manifestBody = manifest(6);
        installerBody = QByteArray(200000, 'x');
        // The server sends 1000 bytes and then goes silent, so only the client's silence limit
        // would end the download.
        installerShape.stallAfter = 1000;
        launch(5, true);
        program->scripted.events.clear();
        // The window keeps answering during the download: it can be closed.
        QTimer::singleShot(300, program->window, [this] { program->window->close(); });
        QElapsedTimer clock;
        clock.start();
        program->click(QStringLiteral("SpeedButton50"));
        // Four seconds is far below the 90-second silence limit, so the close itself ended the
        // download.
        QVERIFY(clock.elapsed() < 4000); // far before the stall's time-out
        QVERIFY(!program->window->isVisible());
        QCOMPARE(runningRequestCount(), 0);
        QVERIFY(program->scripted.messageTexts().isEmpty());
        QVERIFY(!QFile::exists(installerFile()));
    }

    void cancelStopsTheDownload()
    {
        manifestBody = manifest(6);
        installerBody = QByteArray(200000, 'x');
        // Sends 512 bytes every 50 ms, slowly enough for the test to press the button in the
        // middle of the download.
        installerShape.trickleMs = 50; // minutes in all; part of it is on disk
        installerShape.trickleBytes = 512;
        launch(5, true, false, {{"Viga", "viga", "Peça"}});
        program->scripted.events.clear();
        struct During
        {
            QString caption;
            bool buttonEnabled = false;
            bool letterNEnabled = true;
            bool barShown = false;
        } during;
        // Once some of the installer has arrived, the user presses the button again.
        auto* bar = w<QProgressBar>("ProgressBar");
        QMetaObject::Connection pressed;
        // Once the bar's value reaches 2000, the handler disconnects itself so that later progress
        // cannot press the button a second time.
        pressed = connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
            if (value < 2000) return;
            disconnect(pressed);
            // The state is captured during the download, just before the second click.
            during = {button()->text(), button()->isEnabled(), letterN()->isEnabled(),
                      bar->isVisible()};
            // The second click on the same button cancels the download.
            program->click(QStringLiteral("SpeedButton50"));
        });
        QElapsedTimer clock;
        clock.start();
        program->click(QStringLiteral("SpeedButton50"));
        QVERIFY(clock.elapsed() < 10000);

        QCOMPARE(during.caption, QStringLiteral("Cancelar"));
        QVERIFY(during.buttonEnabled);
        QVERIFY(!during.letterNEnabled);
        QVERIFY(during.barShown);
        // Stopped: no box, no file, no backup, and ready for another attempt.
        QCOMPARE(runningRequestCount(), 0);
        QVERIFY(program->scripted.messageTexts().isEmpty());
        // Only the manifest remains: no partial installer and no backup.
        QCOMPARE(updateFolder(), QStringList{"update.xml"});
        QCOMPARE(button()->text(), QStringLiteral("Atualizar"));
        QVERIFY(button()->isEnabled());
        QVERIFY(letterN()->isEnabled());
        QVERIFY(bar->isHidden());
        QVERIFY(program->window->isVisible());
    }

    void installerSizeLimit_data()
    {
        QTest::addColumn<QString>("limit"); // InstallerMaxMiB; empty: not set
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("sendLength");
        QTest::addColumn<bool>("verified"); // reached the signature check
        const qint64 mib = 1024 * 1024;
        // The limit is 1 MiB. One byte over with the length announced is refused, 3 MiB without a
        // length is refused, and exactly 1 MiB reaches the signature check.
        QTest::newRow("announced over the limit") << "1" << mib + 1 << true << false;
        QTest::newRow("over the limit without length") << "1" << 3 * mib << false << false;
        QTest::newRow("at the limit") << "1" << mib << true << true;
        // An unreadable limit falls back to the default, which lets 1 MiB + 1 through. An unset
        // one also lets 3 MiB through.
        QTest::newRow("not a number: the default") << "x" << mib + 1 << true << true;
        QTest::newRow("not set: the default") << "" << 3 * mib << false << true;
    }
    void installerSizeLimit()
    {
        QFETCH(QString, limit);
        QFETCH(qint64, size);
        QFETCH(bool, sendLength);
        QFETCH(bool, verified);
        manifestBody = manifest(6);
        installerShape.generatedSize = size;
        installerShape.sendLength = sendLength;
        launch(5, true, false, {{"Viga", "viga", "Peça"}});
        // Written after launch, yet still applied, so the limit is read when the download starts.
        if (!limit.isEmpty()) setSetting(settings::Key::InstallerMaxMiB, limit);
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        // Too large is the download error; bytes that are no program get as far
        // as the signature check, which refuses them.
        const QStringList texts = program->scripted.messageTexts();
        QCOMPARE(texts.size(), 1);
        // The generated bytes are not a signed program, so the signature check refuses them and
        // adds a reason line. The reason's own text is not compared here.
        if (verified)
            QVERIFY(texts.first().startsWith(failed + QStringLiteral("\r\nMotivo: ")));
        else
            QCOMPARE(texts.first(), failed);
        // Neither an oversized nor a refused download leaves a file behind.
        QCOMPARE(updateFolder(), QStringList{"update.xml"});
        QVERIFY(button()->isEnabled());
        QVERIFY(letterN()->isEnabled());
    }

    void rejectedInstallers_data()
    {
        // An empty body leaves installerBody unset, so the request gets 404 and the box shows the
        // plain error without a reason line.
        QTest::addColumn<QByteArray>("body"); // empty: 404
        QTest::addColumn<QString>("reason");  // the line after the download error
        QTest::newRow("not found") << QByteArray() << QString();
        QTest::newRow("unsigned") << fixture("unsigned.exe")
                                  << "o instalador não tem assinatura digital.";
        QTest::newRow("code changed")
            << fixture("tampered-code.exe")
            << "a assinatura digital do instalador não confere com o arquivo.";
        QTest::newRow("signature changed") << fixture("tampered-signature.exe")
                                           << "a assinatura digital do instalador está corrompida.";
        QTest::newRow("other publisher")
            << fixture("wrong-publisher.exe") << "o instalador não foi assinado por Obravix.";
        QTest::newRow("foreign authority")
            << fixture("foreign-ca.exe")
            << "a assinatura do instalador não é de uma autoridade confiável.";
        QTest::newRow("not for code")
            << fixture("no-codesigning.exe")
            << "o certificado do instalador não serve para assinar programas.";
        QTest::newRow("MD5 signature")
            << fixture("md5-signature.exe")
            << "a assinatura digital do instalador usa um algoritmo fraco ou desconhecido.";
        QTest::newRow("data appended")
            << fixture("appended.exe") << "o arquivo não é um instalador válido.";
        // Only the first 3000 bytes of a valid signed installer.
        QTest::newRow("truncated")
            << fixture("good.exe").left(3000) << "o arquivo não é um instalador válido.";
    }
    void rejectedInstallers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        // A fixture that cannot be read comes back null, which would silently turn its row into
        // the 404 case. Only the "not found" row may have a null body.
        QVERIFY(!body.isNull() || QTest::currentDataTag() == QLatin1String("not found"));
#ifdef Q_OS_WIN
        if (!body.isEmpty() && systemVerdict(body) == SignatureVerdict::Valid)
            QSKIP("the system's signature check accepts this file here (wine's accepts any chain)");
        // A file cut short or grown past its signature is, to Windows, either no
        // program or an unsigned one: the reason shown is the system's.
        if (reason == QStringLiteral("o arquivo não é um instalador válido.")) {
            const SignatureResult system = systemResult(body);
            QVERIFY2(system.verdict == SignatureVerdict::Malformed ||
                         system.verdict == SignatureVerdict::Unsigned,
                     qPrintable(system.message));
            // On Windows the expected reason is the system's own message, with its first letter
            // lowered to match the form of the line that follows "Motivo: ".
            reason = system.message;
            reason[0] = reason[0].toLower();
        }
#endif
        manifestBody = manifest(6);
        // An empty body leaves installerBody unset, so the handler answers 404.
        if (!body.isEmpty()) installerBody = body;
        launch(5, true, false, {{"Viga", "viga", "Peça"}});
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton50"));
        // The download error stays; a refusal adds its reason on a line of its own.
        QCOMPARE(program->scripted.messageTexts(),
                 QStringList{reason.isEmpty() ? failed
                                              : failed + QStringLiteral("\r\nMotivo: ") + reason});
        QVERIFY(program->scripted.eventsOf(Kind::ShellOpen).isEmpty());
        // A refused or missing installer leaves no partial file; only the manifest remains.
        QCOMPARE(updateFolder(), QStringList{"update.xml"}); // no partial file either
        // Ready for another attempt.
        QVERIFY(program->window->isVisible());
        QVERIFY(button()->isEnabled());
        QCOMPARE(button()->text(), QStringLiteral("Atualizar"));
        QCOMPARE(label("Label19"), QStringLiteral("Baixando..."));
        QVERIFY(w<QProgressBar>("ProgressBar")->isHidden());
        QVERIFY(letterN()->isEnabled());
    }
};

// A full application object is needed, because the tests open the main window and its widgets.
QTEST_MAIN(TestUpdates)
#include "test_updates.moc"
