// One program at a time: a second start hands its request to the running
// program over a local socket only the user may open, and the running
// program drops peers that send anything else, or nothing, without waiting
// for them. Every socket here has a name of the test's own, so no test ever
// meets a program the user is running.
#include "app/handover.h"
#include "instance/singleinstance.h"
#include "support/program.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// The real program as a second start, on the test's socket.
struct SecondStart
{
    QProcess process;

    SecondStart(const QString& name, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OBRAVIX_INSTANCE"), name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PROGRAM), arguments);
    }
    ~SecondStart()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Ended by itself with status 0, the event loop running meanwhile (the
    // running program answers from it).
    bool handedOver()
    {
        QSignalSpy finished(&process, &QProcess::finished);
        if (process.state() != QProcess::NotRunning && !finished.wait(60000)) return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

// What a second start's hand-over made the server announce: its request,
// once. A start that got no answer asks again, so where an answer can be lost
// on its way (seen under wine) the same request may come twice.
bool announced(const QSignalSpy& requested, const QString& term)
{
#ifdef Q_OS_WIN
    const qsizetype most = 2;
#else
    const qsizetype most = 1;
#endif
    if (requested.isEmpty() || requested.size() > most) return false;
    for (const QList<QVariant>& request : requested)
        if (request.at(0).toString() != term) return false;
    return true;
}

// A peer of the test's own, driven by the event loop.
struct Peer
{
    QLocalSocket socket;
    QByteArray received;

    explicit Peer(const QString& name)
    {
        QObject::connect(&socket, &QLocalSocket::readyRead,
                         [this] { received += socket.readAll(); });
        socket.connectToServer(name);
    }
    bool dropped() const { return socket.state() == QLocalSocket::UnconnectedState; }
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(folder.isValid()); }

    void requests_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("received");
        QTest::newRow("no term") << "" << QByteArray("OBRAVIX1 \n") << "";
        QTest::newRow("accents") << "Caixa d'água" << QByteArray("OBRAVIX1 Caixa d'\xc3\xa1gua\n")
                                 << "Caixa d'água";
        QTest::newRow("a newline would end it")
            << "viga\nlaje\r\t" << QByteArray("OBRAVIX1 viga laje  \n") << "viga laje  ";
        const QString longTerm = QString(QStringLiteral("á")).repeated(3000);
        const int room = (instance::maxRequestBytes - 10) / 2;
        QTest::newRow("too long, cut at a character")
            << longTerm << QByteArray("OBRAVIX1 ") + QByteArray("\xc3\xa1").repeated(room) + '\n'
            << QString(QStringLiteral("á")).repeated(room);
    }

    void requests()
    {
        QFETCH(QString, term);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, received);
        const QByteArray request = instance::encodeRequest(term);
        QCOMPARE(request, bytes);
        QVERIFY(request.size() <= instance::maxRequestBytes);
        QCOMPARE(instance::decodeRequest(request.chopped(1)), std::optional<QString>(received));
    }

    void notRequests_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another program's") << QByteArray("GET / HTTP/1.0");
        QTest::newRow("another version") << QByteArray("OBRAVIX2 viga");
        QTest::newRow("no blank") << QByteArray("OBRAVIX1viga");
        QTest::newRow("not UTF-8") << QByteArray("OBRAVIX1 vi\xffga");
        QTest::newRow("a control character") << QByteArray("OBRAVIX1 vi\x01ga");
        QTest::newRow("too long") << QByteArray("OBRAVIX1 ") +
                                         QByteArray(instance::maxRequestBytes, 'a');
    }

    void notRequests()
    {
        QFETCH(QByteArray, line);
        QCOMPARE(instance::decodeRequest(line), std::nullopt);
    }

    // The user's own name, in the user's runtime folder; a test's own when
    // the environment names one.
    void socketName()
    {
        const QByteArray given = qgetenv("OBRAVIX_INSTANCE");
        qunsetenv("OBRAVIX_INSTANCE");
        const QString name = instance::socketName();
        QVERIFY(!instance::nameGiven());
        QCOMPARE(instance::socketName(), name);
        QVERIFY2(QFileInfo(name).fileName().startsWith(QLatin1String("obravix-")),
                 qPrintable(name));
#ifdef Q_OS_UNIX
        QCOMPARE(QFileInfo(name).absolutePath(),
                 QFileInfo(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                     .absoluteFilePath());
#endif
        qputenv("OBRAVIX_INSTANCE", "test-own");
        QVERIFY(instance::nameGiven());
        QCOMPARE(instance::socketName(), QStringLiteral("test-own"));
        if (given.isEmpty())
            qunsetenv("OBRAVIX_INSTANCE");
        else
            qputenv("OBRAVIX_INSTANCE", given);
    }

    // The real program started again hands over its term and ends; the
    // running one is told.
    void secondStartHandsOverItsTerm_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("term");
        QTest::newRow("no term") << QStringList{} << "";
        QTest::newRow("a term") << QStringList{"telha"} << "telha";
        QTest::newRow("words") << QStringList{"caixa", "d'água"} << "caixa d'água";
    }

    void secondStartHandsOverItsTerm()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, term);
        const QString name = socket("second");
        instance::Server server(name);
        QCOMPARE(server.listen(), instance::Server::Listen::Listening);
        QSignalSpy requested(&server, &instance::Server::requested);
        SecondStart second(name, arguments);
        QVERIFY(second.handedOver());
        QTRY_VERIFY(announced(requested, term));
    }

    // The main window brought a term by a second start shows its entry, as
    // if it had been typed.
    void runningWindowShowsTheTerm()
    {
        ProgramFixture program;
        QVERIFY(program.launchSample());
        const QString name = socket("window");
        instance::Server server(name);
        QCOMPARE(server.listen(), instance::Server::Listen::Listening);
        handover::follow(server, program.window);
        auto* box = program.child<QLineEdit>("Edit1");
        ProgramFixture::typeText(box, QStringLiteral("vi"));
        {
            SecondStart second(name, {QStringLiteral("Telha")});
            QVERIFY(second.handedOver());
        }
        QTRY_COMPARE(box->text(), QStringLiteral("Telha"));
        QCOMPARE(program.child<QLabel>("DBText1")->text(), QStringLiteral("Telha"));
        {
            SecondStart second(name, {QStringLiteral("caixa d'agua")});
            QVERIFY(second.handedOver());
        }
        QTRY_COMPARE(box->text(), QStringLiteral("caixa d'agua"));
        // Found by the forgiving search, as typed text would be.
        QCOMPARE(program.child<QLabel>("DBText1")->text(), QStringLiteral("Caixa d'água"));
        QCOMPARE(program.panelInFront(), QStringLiteral("Panel2"));
    }

    // Peers that send something else than a request, too much, or nothing
    // are dropped; meanwhile a request is answered at once.
    void peersThatAreNoRequest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a request") << QByteArray("OBRAVIX1 vi");
        QTest::newRow("another program's") << QByteArray("GET / HTTP/1.0\r\n\r\n");
        QTest::newRow("not UTF-8") << QByteArray("OBRAVIX1 \xc3\x28\n");
        QTest::newRow("too much without an end")
            << QByteArray("OBRAVIX1 ") + QByteArray(64 * 1024, 'a');
        QTest::newRow("too long a line")
            << QByteArray("OBRAVIX1 ") + QByteArray(instance::maxRequestBytes, 'a') + '\n';
    }

    void peersThatAreNoRequest()
    {
        QFETCH(QByteArray, bytes);
        const QString name = socket("peers");
        instance::Server server(name);
        QCOMPARE(server.listen(), instance::Server::Listen::Listening);
        QSignalSpy requested(&server, &instance::Server::requested);

        Peer bad(name);
        QVERIFY(bad.socket.waitForConnected(5000));
        bad.socket.write(bytes);
        bad.socket.flush();
        Peer good(name);
        QVERIFY(good.socket.waitForConnected(5000));
        good.socket.write(instance::encodeRequest(QStringLiteral("viga")));
        QTRY_COMPARE_WITH_TIMEOUT(good.received, QByteArray("ok\n"), 10000);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("viga"));

        QTRY_VERIFY_WITH_TIMEOUT(bad.dropped(), instance::peerTimeoutMs * 5);
        QCOMPARE(bad.received, QByteArray());
        QCOMPARE(requested.size(), 1);
    }

    // More peers at once than the program keeps: the others are dropped.
    void tooManyPeers()
    {
        const QString name = socket("many");
        instance::Server server(name);
        QCOMPARE(server.listen(), instance::Server::Listen::Listening);
        std::vector<std::unique_ptr<Peer>> peers;
        for (int i = 0; i < instance::maxPeers + 4; ++i) {
            peers.push_back(std::make_unique<Peer>(name));
            QVERIFY(peers.back()->socket.waitForConnected(5000));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(peers.begin(), peers.end(),
                                               [](const auto& p) { return p->dropped(); }) >= 4,
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(peers.begin(), peers.end(), [](const auto& p) { return p->dropped(); }),
            instance::peerTimeoutMs * 5);
    }

    // A program that takes the connection and closes it unanswered is asked
    // once more; one that drops every request gets no third try, and the
    // start says no one answered.
    void droppedRequestIsAskedOnceMore_data()
    {
        QTest::addColumn<int>("drops");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<int>("connections");
        QTest::newRow("first dropped") << 1 << true << 2;
        QTest::newRow("every one dropped") << 1000 << false << 2;
    }
    void droppedRequestIsAskedOnceMore()
    {
        QFETCH(int, drops);
        QFETCH(bool, delivered);
        QFETCH(int, connections);
        const QString name = socket("dropping");
        QLocalServer listener;
        QVERIFY(listener.listen(name));
        int taken = 0;
        QObject::connect(&listener, &QLocalServer::newConnection, &listener, [&] {
            while (QLocalSocket* peer = listener.nextPendingConnection()) {
                const bool drop = taken++ < drops;
                QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, drop] {
                    if (!peer->canReadLine()) return;
                    if (drop) {
                        peer->abort();
                        peer->deleteLater();
                    } else {
                        peer->write("ok\n");
                        peer->flush();
                    }
                });
            }
        });
        // The hand-over waits on a thread of its own; the listener answers
        // from this one's event loop. (A listening server moved to another
        // thread crashed under wine now and then.)
        instance::Handover result{};
        const std::unique_ptr<QThread> second(QThread::create(
            [&] { result = instance::handOver(name, QStringLiteral("viga"), 10000); }));
        second->start();
        QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), 20000);
        QCOMPARE(result == instance::Handover::Delivered, delivered);
        if (!delivered) QCOMPARE(result, instance::Handover::NoAnswer);
        QCOMPARE(taken, connections);
    }

    // A running program keeps its name: a second server does not take it.
    void aRunningProgramKeepsItsName()
    {
        const QString name = socket("taken");
        instance::Server first(name);
        QCOMPARE(first.listen(), instance::Server::Listen::Listening);
        instance::Server second(name);
        QCOMPARE(second.listen(), instance::Server::Listen::Taken);
        QSignalSpy requested(&first, &instance::Server::requested);
        SecondStart start(name, {QStringLiteral("viga")});
        QVERIFY(start.handedOver());
        QTRY_VERIFY(announced(requested, QStringLiteral("viga")));
    }

    // Both sides the real program: the first start listens, the second
    // hands over and ends; after the first was killed (its socket file left
    // behind), the next start takes the name again.
    void realProgramOnBothSides()
    {
        Installation installation;
        QVERIFY(installation.createDatabase(sampleEntries()));
        installation.writeSettings();
        const QString name = socket("real");
        for (int round = 0; round < 2; ++round) {
            QProcess first;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("OBRAVIX_INSTANCE"), name);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
            first.setProcessEnvironment(env);
            first.setProcessChannelMode(QProcess::ForwardedChannels);
            first.start(QStringLiteral(PROGRAM), {QStringLiteral("viga")});
            QVERIFY(first.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    QLocalSocket probe;
                    probe.connectToServer(name);
                    return probe.waitForConnected(100);
                }() ||
                    first.state() == QProcess::NotRunning,
                60000);
            QCOMPARE(first.state(), QProcess::Running);
            for (const QStringList& arguments : {QStringList{"telha"}, QStringList{}}) {
                SecondStart second(name, arguments);
                QVERIFY(second.handedOver());
            }
            QCOMPARE(first.state(), QProcess::Running);
            first.kill();
            QVERIFY(first.waitForFinished());
        }
    }

    // The first start finds no one and listens itself.
    void noneRunning()
    {
        const QString name = socket("none");
        QCOMPARE(instance::handOver(name, QStringLiteral("viga"), 2000),
                 instance::Handover::NoneRunning);
        instance::Server server(name);
        QString why;
        QCOMPARE(instance::start(server, QStringLiteral("viga"), &why), instance::Start::Listening);
        QVERIFY(why.isEmpty());
        Peer peer(name);
        QVERIFY(peer.socket.waitForConnected(5000));
    }

#ifdef Q_OS_UNIX
    // A program that crashed left its socket file: no one answers there, so
    // the next start takes the name, and the file is the user's alone.
    void staleSocketDoesNotBlockAStart()
    {
        const QString name = socket("stale");
        const QByteArray path = QFile::encodeName(name);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(name));

        QCOMPARE(instance::handOver(name, QStringLiteral("viga"), 2000),
                 instance::Handover::NoneRunning);
        instance::Server server(name);
        QCOMPARE(server.listen(), instance::Server::Listen::Listening);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(server.fullServerName()).permissions() & others,
                 QFileDevice::Permissions());
        QSignalSpy requested(&server, &instance::Server::requested);
        SecondStart start(name, {QStringLiteral("viga")});
        QVERIFY(start.handedOver());
        QTRY_COMPARE(requested.size(), 1);
    }
#endif

private:
    // A name of the test's own, fresh for each case.
    QString socket(const char* what)
    {
#ifdef Q_OS_WIN
        return QStringLiteral("obravix-test-%1-%2-%3")
            .arg(QCoreApplication::applicationPid())
            .arg(QString::fromLatin1(what))
            .arg(++made);
#else
        return folder.filePath(QStringLiteral("%1-%2").arg(QString::fromLatin1(what)).arg(++made));
#endif
    }

    QTemporaryDir folder;
    int made = 0;
};

QTEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
