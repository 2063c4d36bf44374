#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

// Stops a blocking request from outside, e.g. from a dialog's cancel button
// while the request spins its local event loop.
class CancelToken final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel();
    bool isCancelled() const { return cancelled_; }

Q_SIGNALS:
    void cancelRequested();

private:
    std::atomic<bool> cancelled_{false};
};

enum class SocketReason
{
    HeadersReceived, // value: the status code of the response
    ReadCount,       // value: bytes received since the last report, headers included
};

// One HTTP request of the program, as the maker's web service expects it:
// HTTP/1.0, keep-alive headers, no redirects followed, only a final status of
// 100 to 299 is a success and a connection that fails counts as status 500.
// The transfer runs on a thread of its own so that the window never waits;
// signals arrive on the thread that owns the client. Deleting the client
// cancels the transfer and waits for its thread.
class WebClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebClient)
public:
    // Connect time-out, and the longest silence tolerated during the transfer.
    // A long transfer that keeps moving is never cut.
    static constexpr int defaultTimeoutMs = 90000;
    // For tests: the time-out of clients created from now on.
    static void setDefaultTimeout(int ms);

    explicit WebClient(QObject* parent = nullptr);
    ~WebClient() override;

    void setTimeout(int ms);
    int timeout() const { return timeoutMs_; }
    // The most body bytes a download may bring; -1 for no limit. A body that
    // announces or reaches more is stopped as it arrives, and the download fails.
    void setMaxBodySize(qint64 bytes) { maxBodySize_ = bytes; }

    // The body is streamed to a temporary file beside fileName, which replaces
    // fileName only when the whole body arrived with a success status.
    void get(const QString& url, const QString& fileName);
    // The answer's body is read and dropped: the service's posts are fire and forget.
    void post(const QString& url, const QByteArray& formBody);

    // Safe from any thread.
    void cancel();

    bool isRunning() const { return running_; }
    bool isFinished() const { return finished_; }
    bool succeeded() const { return succeeded_; }
    // The final status; 500 when no whole answer came (refused, cut short,
    // stalled, too large or cancelled).
    int status() const { return status_; }

    // The status line and header lines received so far, without line ends.
    QStringList headerLines() const;

Q_SIGNALS:
    // Progress reports are coalesced, so their counts add up to everything
    // received while there are only a few reports per frame.
    void socketStatus(WebClient* sender, SocketReason reason, const QString& value);
    void finished(bool ok, int status);

private:
    struct Transfer;
    void start();
    void deliverProgress();
    void finish();
    void stopWorker();

    std::unique_ptr<Transfer> transfer_;
    int timeoutMs_;
    qint64 maxBodySize_ = -1;
    bool running_ = false;
    bool finished_ = false;
    bool succeeded_ = false;
    int status_ = 0;
};

// "http://" + host + path unless the host names its own scheme (http or https).
QString serviceUrl(const QString& host, const QString& path);

// Blocking-looking requests: they spin a local event loop until the answer is
// in, so the window keeps painting and answering meanwhile.
// awaitFinished waits for a client already started.
bool awaitFinished(WebClient& client, CancelToken* cancel = nullptr);
// maxBytes bounds the body as it is read (-1: no limit).
bool DownloadToFile(const QString& url, const QString& fileName, CancelToken* cancel = nullptr,
                    qint64 maxBytes = -1);
bool postForm(const QString& url, const QByteArray& formBody, CancelToken* cancel = nullptr);

// Every request still running, for closing the main window.
void cancelAllRequests();
int runningRequestCount();
