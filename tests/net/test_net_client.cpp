// The web service client against the local web service: what goes on the
// wire, which answers count as failures, files that appear only when complete,
// progress on the calling thread, stalls and cancellation.
#include "net/formencoding.h"
#include "net/uhttpdownloader.h"
#include "net/webclient.h"
#include "webservice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>

// Registers WebReply with the meta-type system, so that it can be a QTest data column and be read
// back with QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(WebReply)

namespace {

// This is the path most download tests request. answerEveryRequest ignores the request, so only
// the request line and the logs depend on this value.
const QString installerPath = QStringLiteral("/dararozuru/webservice/update6.exe");
// Written into the destination before a download. A test can then tell whether a failed or
// cancelled download left the existing file as it was.
const QByteArray oldContents = "old installer";

// Builds a body whose bytes cycle through 23 letters, so a truncated or shifted copy differs from
// the original. For example, size 25 gives "a" through "w" and then "ab".
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// Returns the marker "<missing>" when the file cannot be opened. A missing file then never
// compares equal to an expected empty body.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One progress callback as Recorder saw it: the two counts passed in and the thread the callback
// ran on.
struct Report
{
    qint64 current;
    qint64 maximum;
    QThread* thread;
};

// Keeps every report in arrival order. When onReport is set, it runs after each report is stored,
// so a test can act at a chosen report count, for example to cancel.
class Recorder final : public IProgress
{
public:
    void NotifyProgress(const QString&, qint64 current, qint64 maximum) override
    {
        reports.append({current, maximum, QThread::currentThread()});
        if (onReport) onReport();
    }
    QList<Report> reports;
    std::function<void()> onReport;
};

} // namespace

class TestNetClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // libcurl honours proxy variables; the local service must be reached directly.
        qputenv("no_proxy", "127.0.0.1");
    }
    // Runs before every test function and every data row. The default time-out is set here again
    // because slowDownloadThatKeepsMovingIsNotCut lowers it.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(served()) && QDir().mkpath(target()));
        service_ = std::make_unique<WebService>(served());
        QVERIFY(service_->listen());
        // Long enough never to decide a test by accident, short enough to end a broken one.
        WebClient::setDefaultTimeout(20000);
    }
    // The service goes before the directory it serves from. The running-request count must then be
    // zero, so a test that leaves a request running fails here.
    void cleanup()
    {
        service_.reset();
        dir_.reset();
        QCOMPARE(runningRequestCount(), 0);
    }

    // The client must send a plain HTTP/1.0 GET with exactly these four headers and no body.
    // Headers are compared as sorted lists, so their order on the wire does not matter.
    void getRequestOnTheWire()
    {
        write(served() + "/update.xml", "<CONFIG/>");
        const QString destination = target() + "/update.xml";
        QVERIFY(DownloadToFile(url("/dararozuru/webservice/update.xml"), destination));
        QCOMPARE(readAll(destination), QByteArray("<CONFIG/>"));

        // Exactly one request reaches the service: there is no retry and no extra request before
        // or after the download.
        QCOMPARE(service_->requests().size(), 1);
        const WebRequest& request = service_->requests().constFirst();
        QCOMPARE(request.raw.left(request.raw.indexOf("\r\n")),
                 QByteArray("GET /dararozuru/webservice/update.xml HTTP/1.0"));
        QCOMPARE(sorted(request.headerLines),
                 sorted({"Host: " + service_->host().toLatin1(),
                         "User-Agent: Mozilla/4.0 (compatible; Synapse)", "Connection: keep-alive",
                         "Keep-Alive: 300"}));
        QVERIFY(request.body.isEmpty());
    }

    // Each row gives the request path, the already-encoded form body, and the single line the
    // service is expected to log for it.
    void postRequestOnTheWire_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        QTest::newRow("update notification")
            << "/dararozuru/webservice/update.php?" << formBody({{"ver", "6"}})
            << "/dararozuru/webservice/update.php? ver=6";
        QTest::newRow("error report")
            << "/dararozuru/addc.php?dump&html"
            << formBody({{"nome", "João"},
                         {"email", "j@x.br"},
                         {"slug", "viga_baldrame"},
                         {"comment", "a & b = 100%"}})
            << "/dararozuru/addc.php?dump&html nome=João email=j@x.br slug=viga_baldrame "
               "comment=a & b = 100%";
    }
    void postRequestOnTheWire()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        // The spy counts logLine emissions, to check that one POST produces exactly one logged
        // line with the decoded fields.
        QSignalSpy log(service_.get(), &WebService::logLine);
        QVERIFY(postForm(url(path), body));

        const WebRequest& request = service_->requests().constFirst();
        QCOMPARE(request.raw.left(request.raw.indexOf("\r\n")),
                 "POST " + path.toLatin1() + " HTTP/1.0");
        // A POST adds two headers to the four a GET sends: the form Content-Type, and a
        // Content-Length equal to the encoded body's byte count.
        QCOMPARE(sorted(request.headerLines),
                 sorted({"Host: " + service_->host().toLatin1(),
                         "User-Agent: Mozilla/4.0 (compatible; Synapse)", "Connection: keep-alive",
                         "Keep-Alive: 300", "Content-Type: application/x-www-form-urlencoded",
                         "Content-Length: " + QByteArray::number(body.size())}));
        QCOMPARE(request.body, body);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.constFirst().constFirst().toString(), logged);
    }

    // Three ways a download can end well: a 300 KiB body announced by Content-Length, the same
    // body ended only by the server closing, and an empty body.
    void successfulDownload_data()
    {
        QTest::addColumn<WebReply>("reply");
        QTest::addColumn<QByteArray>("contents");
        WebReply sized;
        sized.body = pattern(300 * 1024);
        QTest::newRow("with Content-Length") << sized << sized.body;
        WebReply unsized = sized;
        unsized.sendLength = false;
        QTest::newRow("ended by the server closing") << unsized << sized.body;
        QTest::newRow("empty body") << WebReply() << QByteArray();
    }
    void successfulDownload()
    {
        QFETCH(WebReply, reply);
        QFETCH(QByteArray, contents);
        answerEveryRequest(reply);
        const QString destination = target() + "/update.exe";
        // The destination already holds oldContents, so a pass shows that the download replaces
        // it. The file list then shows no temporary file is left beside it.
        write(destination, oldContents);
        QVERIFY(DownloadToFile(url(installerPath), destination));
        QCOMPARE(readAll(destination), contents);
        QCOMPARE(QDir(target()).entryList(QDir::Files), QStringList{"update.exe"});
    }

    // Each row pairs a reply with whether the connection is refused and the status finished must
    // report. Failures with no usable HTTP answer are expected to report 500.
    void failedDownloadLeavesDestinationAlone_data()
    {
        QTest::addColumn<WebReply>("reply");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("status");
        WebReply redirect;
        redirect.status = 302;
        redirect.headerLines << "Location: /dararozuru/webservice/update7.exe";
        redirect.body = "moved";
        QTest::newRow("redirect not followed") << redirect << false << 302;
        WebReply emptyRedirect = redirect;
        emptyRedirect.body.clear();
        QTest::newRow("redirect without body") << emptyRedirect << false << 302;
        WebReply missing;
        missing.status = 404;
        missing.body = "not here";
        QTest::newRow("not found") << missing << false << 404;
        WebReply lie;
        lie.body = pattern(100 * 1024);
        // The reply announces twice the bytes it sends and then closes. The short body must count
        // as a failure, not as a complete file.
        lie.announcedLength = 200 * 1024;
        QTest::newRow("Content-Length lie, server closes early") << lie << false << 500;
        WebReply stall;
        stall.body = pattern(100 * 1024);
        // The server stops sending after 50 KiB without closing, so only the client's one-second
        // time-out can end this row.
        stall.stallAfter = 50 * 1024;
        QTest::newRow("server stalls mid-body") << stall << false << 500;
        QTest::newRow("connection refused") << WebReply() << true << 500;
    }
    void failedDownloadLeavesDestinationAlone()
    {
        QFETCH(WebReply, reply);
        QFETCH(bool, refused);
        QFETCH(int, status);
        answerEveryRequest(reply);
        const QString destination = target() + "/update.exe";
        write(destination, oldContents);

        WebClient client;
        client.setTimeout(1000); // only the stalling server waits for it
        QSignalSpy finished(&client, &WebClient::finished);
        // closedPort gives a local port with no listener, so the connection is refused before any
        // HTTP exchange.
        client.get(refused ? QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort())
                           : url(installerPath),
                   destination);
        // The first argument of finished is success and the second is the status. Both are checked
        // from the first emission only.
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().value(0).toBool(), false);
        QCOMPARE(finished.constFirst().value(1).toInt(), status);
        // The old contents and the single file entry show that a failure neither overwrites the
        // destination nor leaves a partial file beside it.
        QCOMPARE(readAll(destination), oldContents);
        QCOMPARE(QDir(target()).entryList(QDir::Files), QStringList{"update.exe"});
    }

    // The limit holds as the body arrives: a server that announces too much is
    // not read at all, one that sends too much is cut off soon after the limit.
    void downloadLimit_data()
    {
        QTest::addColumn<WebReply>("reply");
        QTest::addColumn<bool>("ok");
        const qint64 limit = 64 * 1024;
        WebReply announced;
        // 64 MiB is a thousand times the limit. Together with the received-byte bound checked
        // below, this shows that reading stops early rather than after the whole body.
        announced.generatedSize = 64 * 1024 * 1024;
        QTest::newRow("announced over the limit") << announced << false;
        WebReply unannounced = announced;
        unannounced.sendLength = false;
        QTest::newRow("over the limit without length") << unannounced << false;
        WebReply exact;
        // A body of exactly the limit and no length must succeed, so the limit is inclusive.
        exact.body = pattern(limit);
        exact.sendLength = false;
        QTest::newRow("at the limit") << exact << true;
    }
    void downloadLimit()
    {
        QFETCH(WebReply, reply);
        QFETCH(bool, ok);
        answerEveryRequest(reply);
        const QString destination = target() + "/update.xml";
        WebClient client;
        client.setMaxBodySize(64 * 1024);
        qint64 received = 0;
        // Adds up the ReadCount socket-status values, to measure how many bytes the client
        // actually read whatever the outcome.
        connect(&client, &WebClient::socketStatus, this,
                [&](WebClient*, SocketReason reason, const QString& value) {
                    if (reason == SocketReason::ReadCount) received += value.toLongLong();
                });
        client.get(url("/dararozuru/webservice/update.xml"), destination);
        QCOMPARE(awaitFinished(client), ok);
        QCOMPARE(QDir(target()).entryList(QDir::Files),
                 ok ? QStringList{"update.xml"} : QStringList());
        // The bound leaves room for what arrives before the client stops, yet lies far below the
        // 64 MiB offered.
        QCOMPARE_LT(received, 1024 * 1024);
    }

    void progressOnTheCallingThread_data()
    {
        QTest::addColumn<bool>("sendLength");
        QTest::newRow("Content-Length sizes the maximum") << true;
        QTest::newRow("without Content-Length the maximum stays -1") << false;
    }
    void progressOnTheCallingThread()
    {
        QFETCH(bool, sendLength);
        WebReply reply;
        reply.body = pattern(3 * 1024 * 1024);
        reply.sendLength = sendLength;
        answerEveryRequest(reply);

        // Download blocks until the transfer ends, and HttpClient is empty again once it returns.
        THttpDownloader downloader;
        Recorder progress;
        QVERIFY(downloader.Download(url(installerPath), target() + "/update.exe", &progress));
        QVERIFY(!downloader.HttpClient);
        QCOMPARE(readAll(target() + "/update.exe"), reply.body);

        QVERIFY(!progress.reports.isEmpty());
        const qint64 length = sendLength ? reply.body.size() : -1;
        qint64 previous = 0;
        qint64 maximum = -1;
        // Every report must come on the test's own thread, with current strictly rising. The
        // maximum is -1 until Content-Length is known and the body size after that, or -1
        // throughout when no length is sent.
        for (const Report& report : std::as_const(progress.reports)) {
            QCOMPARE(report.thread, QThread::currentThread());
            // A report may come before the Content-Length line; once known it stays.
            QVERIFY(report.maximum == length || (report.maximum == -1 && maximum == -1));
            maximum = report.maximum;
            QCOMPARE_GT(report.current, previous);
            previous = report.current;
        }
        QCOMPARE(maximum, length);
        QCOMPARE_GT(previous, reply.body.size()); // the header bytes count too
        // ReceivedBytes matches the last reported count, so it too includes the header bytes.
        QCOMPARE(downloader.ReceivedBytes, previous);
        QCOMPARE(downloader.ContentLength, sendLength ? reply.body.size() : -1);
    }

    void slowDownloadThatKeepsMovingIsNotCut()
    {
        WebReply reply;
        reply.body = pattern(20 * 512);
        reply.trickleMs = 100; // 20 pieces: longer in all than the time-out, never silent as long
        reply.trickleBytes = 512;
        answerEveryRequest(reply);
        // The time-out measures silence, not total time. Gaps of 100 ms stay far under 1500 ms,
        // while the whole transfer of about 2 s exceeds it.
        WebClient::setDefaultTimeout(1500);
        THttpDownloader downloader;
        Recorder progress;
        QVERIFY(downloader.Download(url(installerPath), target() + "/update.exe", &progress));
        QCOMPARE(readAll(target() + "/update.exe"), reply.body);
        QCOMPARE_GT(progress.reports.size(), 1); // reports came while it was running
    }

    void cancelledDownloadLeavesNoFile()
    {
        WebReply reply;
        reply.body = pattern(1024 * 1024);
        reply.trickleMs = 20; // would take minutes
        reply.trickleBytes = 256;
        answerEveryRequest(reply);
        THttpDownloader downloader;
        Recorder progress;
        // Cancels from inside the second progress callback, while Download is still running on
        // this thread. This shows that cancel works when called from a report.
        progress.onReport = [&] {
            if (progress.reports.size() == 2) downloader.cancel();
        };
        // A cancelled Download returns false, releases its client and leaves no file, not even a
        // partial one.
        QVERIFY(!downloader.Download(url(installerPath), target() + "/update.exe", &progress));
        QVERIFY(!downloader.HttpClient);
        QCOMPARE(runningRequestCount(), 0); // its thread is joined
        QCOMPARE(QDir(target()).entryList(QDir::Files), QStringList());
    }

    void cancelTokenStopsBlockingRequest()
    {
        CancelToken cancel;
        // The handler cancels the token while the request is being answered, and the reply then
        // stalls from the first byte. Only the token can end DownloadToFile before the 20 s
        // default time-out.
        service_->setHandler([&](const WebRequest&) -> std::optional<WebReply> {
            cancel.cancel(); // as if the user pressed a button meanwhile
            WebReply reply;
            reply.stallAfter = 0;
            return reply;
        });
        QVERIFY(!DownloadToFile(url(installerPath), target() + "/update.exe", &cancel));
        QCOMPARE(QDir(target()).entryList(QDir::Files), QStringList());
    }

    void cancelAllStopsEveryRequest()
    {
        WebReply stall;
        stall.body = pattern(1000);
        stall.stallAfter = 0;
        // Both requests stall right after the headers, so each stays in flight until something
        // cancels it.
        answerEveryRequest(stall);
        WebClient first;
        WebClient second;
        QSignalSpy firstHeaders(&first, &WebClient::socketStatus);
        QSignalSpy secondHeaders(&second, &WebClient::socketStatus);
        QSignalSpy firstDone(&first, &WebClient::finished);
        QSignalSpy secondDone(&second, &WebClient::finished);
        first.get(url(installerPath), target() + "/a.exe");
        second.post(url("/dararozuru/webservice/update.php?"), "ver=6");
        // Waiting for a socket status from each client makes sure both requests are running before
        // the count is checked and cancelAllRequests is called.
        QTRY_VERIFY(!firstHeaders.isEmpty() && !secondHeaders.isEmpty());
        QCOMPARE(runningRequestCount(), 2);

        cancelAllRequests();
        // Both clients must report failure, and the GET must not leave a.exe behind.
        QTRY_VERIFY(!firstDone.isEmpty() && !secondDone.isEmpty());
        QCOMPARE(firstDone.constFirst().value(0).toBool(), false);
        QCOMPARE(secondDone.constFirst().value(0).toBool(), false);
        QCOMPARE(QDir(target()).entryList(QDir::Files), QStringList());
    }

    void deletingRunningClientCancelsIt()
    {
        WebReply stall;
        stall.body = pattern(1000);
        // The stall after 10 bytes keeps the request running. Destroying the client must then
        // cancel it at once, so the count is already zero right after reset.
        stall.stallAfter = 10;
        answerEveryRequest(stall);
        auto client = std::make_unique<WebClient>();
        QSignalSpy status(client.get(), &WebClient::socketStatus);
        client->get(url(installerPath), target() + "/update.exe");
        QTRY_VERIFY(!status.isEmpty());
        client.reset(); // would wait out the time-out if it did not cancel
        QCOMPARE(runningRequestCount(), 0);
        QCOMPARE(QDir(target()).entryList(QDir::Files), QStringList());
    }

private:
    QString served() const { return dir_->filePath(QStringLiteral("served")); }
    QString target() const { return dir_->filePath(QStringLiteral("update")); }
    // Builds an absolute URL on the local service from a path, through the same serviceUrl the
    // rules tests check.
    QString url(const QString& path) const { return serviceUrl(service_->host(), path); }

    // The reply is captured by value, so the handler keeps its own copy after the caller's reply
    // is gone.
    void answerEveryRequest(const WebReply& reply)
    {
        service_->setHandler([reply](const WebRequest&) { return std::optional(reply); });
    }

    // A QVERIFY failure here returns only from this helper, but the failure is still recorded
    // against the running test.
    static void write(const QString& fileName, const QByteArray& contents)
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Takes the list by value and returns it sorted, so header lists can be compared without
    // regard to order.
    static QList<QByteArray> sorted(QList<QByteArray> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Binds any free local port and releases it when server is destroyed at return. Connecting to
    // the returned number is then expected to be refused.
    static quint16 closedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort(); // closed again when server goes
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<WebService> service_;
};

QTEST_GUILESS_MAIN(TestNetClient)
#include "test_net_client.moc"
