/*
 * Runs HTTP GET and POST requests with libcurl, one worker thread and one request per WebClient.
 * get or post calls start, which registers the client and spawns a thread for Transfer::run. That
 * thread drives a multi handle, stores the body through a QSaveFile and queues header, progress
 * and finish events to the owner's thread. finish joins the thread, copies the result and emits
 * finished. cancelAllRequests and runningRequestCount use the registry of running clients, and
 * awaitFinished makes a request blocking by spinning a local event loop.
 */
#include "webclient.h"

#include <QEventLoop>
#include <QMutex>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Fewer reports than this apart are merged: a fast download would otherwise
// flood the window's event queue with one report per socket read.
constexpr auto reportInterval = std::chrono::milliseconds(20);

// Atomic because any thread may set it; each client reads it once when constructed.
std::atomic<int> defaultTimeout{WebClient::defaultTimeoutMs};

// Guards runningClients, which start appends to and stopWorker removes from.
std::mutex registryMutex;
QList<WebClient*> runningClients;

bool isSuccess(long status)
{
    // Interim 1xx codes count too; a 3xx or 4xx does not.
    return status >= 100 && status <= 299;
}

void initCurlOnce()
{
    static std::once_flag once;
    // curl_global_init must run before any handle exists and is not itself thread-safe, hence
    // call_once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

void CancelToken::cancel()
{
    // The exchange makes only the first cancel emit; later calls do nothing.
    if (!cancelled_.exchange(true)) Q_EMIT cancelRequested();
}

// The state of one request. The owner fills the request fields before the worker starts, and
// afterwards the two threads meet only through the atomics, the mutexes and the results read after
// the join.
struct WebClient::Transfer
{
    WebClient* owner = nullptr;
    QByteArray url;
    QString fileName; // empty: the answer is not kept
    QByteArray postBody;
    bool isPost = false;
    int timeoutMs = 0;
    qint64 maxBodySize = -1;

    std::thread worker;
    std::atomic<bool> cancelled{false};
    std::mutex multiMutex; // cancel() wakes the worker's poll; the worker frees the handle
    CURLM* multi = nullptr;

    // Shared with the owner's thread.
    std::atomic<qint64> pendingBytes{0};
    // Keeps at most one deliverProgress queued at a time.
    std::atomic<bool> reportQueued{false};
    mutable QMutex headerMutex;
    QStringList headerLines;
    bool succeeded = false; // read by the owner only after the worker is joined
    int status = 0;

    // Worker thread only.
    CURL* easy = nullptr;
    std::unique_ptr<QSaveFile> file;
    // Set when a body is refused because of its status, so run still reports that status and not
    // 500.
    bool statusRefused = false;
    qint64 bodyBytes = 0;
    Clock::time_point lastActivity;
    Clock::time_point lastReport;
    // The totals from the previous progress callback; any change counts as activity.
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;

    void run();
    void received(size_t bytes);
    bool openFile();

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up);
};

// Header and body bytes both arrive here. The count builds up in pendingBytes, and a report is
// queued only when none is waiting and 20 ms have passed since the last one. For reads at 0, 5 and
// 30 ms, the first queues a report, the second only adds to the count, and the third queues again
// if the first was delivered.
void WebClient::Transfer::received(size_t bytes)
{
    lastActivity = Clock::now();
    pendingBytes += qint64(bytes);
    if (reportQueued || lastActivity - lastReport < reportInterval) return;
    lastReport = lastActivity;
    reportQueued = true;
    QMetaObject::invokeMethod(owner, &WebClient::deliverProgress, Qt::QueuedConnection);
}

bool WebClient::Transfer::openFile()
{
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed
    // download leaves no file behind.
    file = std::make_unique<QSaveFile>(fileName);
    // libcurl hands over whole socket reads; a second buffer would only split them.
    return file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// libcurl calls this for every header line, including the blank one that ends each block.
// Returning anything other than bytes aborts the transfer.
size_t WebClient::Transfer::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    t->received(bytes);
    QByteArray line(data, qsizetype(bytes));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // A body announced too large is refused before a byte of it is read.
        curl_off_t announced = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // announced is -1 when no length was given, so that case passes. With a limit of 65536, a
        // 200 answer announcing 70000 bytes is aborted here.
        if (t->maxBodySize >= 0 && announced > t->maxBodySize && isSuccess(status)) return 0;
        WebClient* owner = t->owner;
        // The status is captured by value because the worker goes on; the signal is emitted on the
        // owner's thread.
        QMetaObject::invokeMethod(
            owner,
            [owner, status] {
                Q_EMIT owner->socketStatus(owner, SocketReason::HeadersReceived,
                                           QString::number(status));
            },
            Qt::QueuedConnection);
        return bytes;
    }
    // The owner reads these lines through headerLines() while the worker appends them.
    QMutexLocker lock(&t->headerMutex);
    // An interim response (1xx) is followed by another one: keep the last.
    if (line.startsWith("HTTP/")) t->headerLines.clear();
    t->headerLines.append(QString::fromLatin1(line));
    return bytes;
}

size_t WebClient::Transfer::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    t->received(bytes);
    // Without a file name the body only feeds the progress count; the size limit below is not
    // checked for it.
    if (t->fileName.isEmpty()) return bytes;
    // Counted as it arrives, whatever the headers said: a server may send more.
    t->bodyBytes += qint64(bytes);
    // With a limit of 1000, the read that takes the total to 1001 aborts the transfer.
    if (t->maxBodySize >= 0 && t->bodyBytes > t->maxBodySize) return 0;
    // The file is opened at the first body byte, once the status is known.
    if (!t->file) {
        // An error page or a redirect's body is never stored: stop reading it.
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        if (!isSuccess(status)) {
            t->statusRefused = true;
            return 0;
        }
        if (!t->openFile()) return 0;
    }
    // A short write aborts the transfer.
    return t->file->write(data, qint64(bytes)) == qint64(bytes) ? bytes : 0;
}

int WebClient::Transfer::onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t,
                                    curl_off_t up)
{
    auto* t = static_cast<Transfer*>(self);
    // A non-zero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK.
    if (t->cancelled) return 1;
    // Bytes sent count as activity too, so a slow upload is not a stall.
    if (down != t->lastDown || up != t->lastUp) {
        t->lastDown = down;
        t->lastUp = up;
        t->lastActivity = Clock::now();
    }
    return 0;
}

// Sets up the easy handle, runs it in a multi handle under its own silence timeout, settles the
// file and the status, frees every handle, and finally queues finish to the owner.
void WebClient::Transfer::run()
{
    easy = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Connection: keep-alive");
    headers = curl_slist_append(headers, "Keep-Alive: 300");
    // libcurl's own defaults, which the service has never been sent.
    headers = curl_slist_append(headers, "Accept:");
    headers = curl_slist_append(headers, "Expect:");
    if (isPost)
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; Synapse)");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // Redirects are not followed: a 3xx ends the request with that status, which does not count as
    // success.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which a worker thread needs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Without this, libcurl never calls the progress callback, and cancel would not work from
    // there.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // Larger reads than libcurl's 16 KiB roughly double a local download's speed;
    // beyond 128 KiB memory grows with no gain.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 128L * 1024);
    if (isPost) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody.size()));
        // libcurl does not copy POSTFIELDS; postBody is a member, so it lives until the transfer
        // ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody.constData());
    }

    {
        // Created under the mutex, so cancel sees either null or a usable handle.
        std::lock_guard lock(multiMutex);
        multi = curl_multi_init();
        curl_multi_add_handle(multi, easy);
    }
    // libcurl's low-speed check averages over several seconds, so a stall
    // right after data would be noticed late; the silence is timed here.
    const auto timeout = std::chrono::milliseconds(timeoutMs);
    lastActivity = Clock::now();
    // Set one interval back, so the first read is reported at once.
    lastReport = lastActivity - reportInterval;
    CURLcode result = CURLE_OK;
    for (;;) {
        // Checked on every turn; cancel's wakeup cuts the poll short so this test is reached
        // promptly.
        if (cancelled) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int active = 0;
        if (curl_multi_perform(multi, &active) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // No running transfer left means it ended; its DONE message carries the result.
        if (active == 0) {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) result = message->data.result;
            }
            break;
        }
        const auto silence = Clock::now() - lastActivity;
        // With a 30 s timeout and 29.5 s of silence, the poll below waits at most 500 ms; after 30
        // s the request times out.
        if (silence >= timeout) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(timeout - silence);
        // The wait is rounded up, so 0.4 ms left becomes 1 ms rather than a busy zero. It is
        // capped at 1 s, so the silence is checked at least that often.
        curl_multi_poll(multi, nullptr, 0, int(std::min<qint64>(left.count(), 1000)), nullptr);
    }

    long responseStatus = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseStatus);
    const bool complete = result == CURLE_OK;
    // Success needs both a complete transfer and a status from 100 to 299.
    succeeded = complete && isSuccess(responseStatus);
    if (!fileName.isEmpty()) {
        if (succeeded && !file) succeeded = openFile(); // an empty body still makes a file
        if (succeeded)
            succeeded = file->commit();
        else if (file)
            file->cancelWriting();
        file.reset(); // removes the temporary file unless committed
    }
    // A timeout after a 200 header gives 500, and so does no response at all. A 404 whose body was
    // refused keeps 404.
    status = (complete || statusRefused) && responseStatus != 0 ? int(responseStatus) : 500;

    {
        // Freed under the mutex, so cancel never wakes a freed handle.
        std::lock_guard lock(multiMutex);
        curl_multi_remove_handle(multi, easy);
        curl_multi_cleanup(multi);
        multi = nullptr;
    }
    curl_easy_cleanup(easy);
    easy = nullptr;
    curl_slist_free_all(headers);
    // The worker's last step: finish runs on the owner's thread, where it joins this thread.
    QMetaObject::invokeMethod(owner, &WebClient::finish, Qt::QueuedConnection);
}

void WebClient::setDefaultTimeout(int ms)
{
    defaultTimeout = ms;
}

WebClient::WebClient(QObject* parent)
    : QObject(parent), transfer_(std::make_unique<Transfer>()), timeoutMs_(defaultTimeout)
{
    initCurlOnce();
    // Set before any start, so every callback can reach the owner.
    transfer_->owner = this;
}

WebClient::~WebClient()
{
    // Cancel first so that the join does not wait out the whole transfer.
    cancel();
    stopWorker();
}

void WebClient::setTimeout(int ms)
{
    // Takes effect at the next start; a running transfer keeps its timeout.
    timeoutMs_ = ms;
}

void WebClient::get(const QString& url, const QString& fileName)
{
    auto& t = *transfer_;
    t.url = url.toUtf8();
    t.fileName = fileName;
    start();
}

void WebClient::post(const QString& url, const QByteArray& formBody)
{
    auto& t = *transfer_;
    t.url = url.toUtf8();
    t.postBody = formBody;
    t.isPost = true;
    start();
}

void WebClient::start()
{
    // A second call on a client, even after it has finished, only warns.
    if (running_ || finished_) {
        qWarning("WebClient: one request per client");
        return;
    }
    running_ = true;
    // The limits are copied now, so setters called later do not reach the running transfer.
    transfer_->timeoutMs = timeoutMs_;
    transfer_->maxBodySize = maxBodySize_;
    {
        std::lock_guard lock(registryMutex);
        runningClients.append(this);
    }
    // The thread holds a raw Transfer pointer; transfer_ lives until the destructor, which joins
    // first.
    transfer_->worker = std::thread([t = transfer_.get()] { t->run(); });
}

void WebClient::cancel()
{
    auto& t = *transfer_;
    // The flag is set before the wakeup; the worker tests it at the top of its loop and in
    // onProgress.
    t.cancelled = true;
    std::lock_guard lock(t.multiMutex);
    // Under the mutex so the worker cannot free multi in between.
    if (t.multi) curl_multi_wakeup(t.multi);
}

QStringList WebClient::headerLines() const
{
    QMutexLocker lock(&transfer_->headerMutex);
    return transfer_->headerLines;
}

void WebClient::deliverProgress()
{
    // Cleared before the count is taken, so bytes arriving in between queue a new report and are
    // not stranded.
    transfer_->reportQueued = false;
    const qint64 bytes = transfer_->pendingBytes.exchange(0);
    if (bytes > 0) Q_EMIT socketStatus(this, SocketReason::ReadCount, QString::number(bytes));
}

void WebClient::stopWorker()
{
    {
        std::lock_guard lock(registryMutex);
        // Leaves the registry before the join, so cancelAllRequests no longer reaches it.
        runningClients.removeOne(this);
    }
    // Not joinable when the client never started or was already joined, so finish and the
    // destructor can both call this.
    if (transfer_->worker.joinable()) transfer_->worker.join();
}

void WebClient::finish()
{
    // Joined first, so the worker's succeeded and status are read only after it has written them.
    stopWorker();
    deliverProgress(); // whatever the last coalesced report left over
    running_ = false;
    finished_ = true;
    succeeded_ = transfer_->succeeded;
    status_ = transfer_->status;
    // Emitted once for each client.
    Q_EMIT finished(succeeded_, status_);
}

QString serviceUrl(const QString& host, const QString& path)
{
    QString base = host.trimmed();
    if (!base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base.prepend(QLatin1String("http://"));
    while (base.endsWith(u'/') && path.startsWith(u'/'))
        base.chop(1);
    return base + path;
}

// The token is connected directly, so a cancel from any thread reaches client.cancel, which guards
// itself with an atomic and a mutex. A token cancelled before the connection is caught by the test
// right after it.
bool awaitFinished(WebClient& client, CancelToken* cancel)
{
    QEventLoop loop;
    QObject::connect(&client, &WebClient::finished, &loop, &QEventLoop::quit);
    if (cancel) {
        QObject::connect(
            cancel, &CancelToken::cancelRequested, &client, [&client] { client.cancel(); },
            Qt::DirectConnection);
        if (cancel->isCancelled()) client.cancel();
    }
    // The loop also ends when the application quits; the client's destructor
    // then cancels the transfer.
    if (!client.isFinished()) loop.exec();
    return client.succeeded();
}

bool DownloadToFile(const QString& url, const QString& fileName, CancelToken* cancel,
                    qint64 maxBytes)
{
    WebClient client;
    // Set before get, because start copies the limit.
    client.setMaxBodySize(maxBytes);
    client.get(url, fileName);
    return awaitFinished(client, cancel);
}

bool postForm(const QString& url, const QByteArray& formBody, CancelToken* cancel)
{
    WebClient client;
    client.post(url, formBody);
    return awaitFinished(client, cancel);
}

// Cancels each client under the registry lock; each finish still arrives later on its owner's
// thread.
void cancelAllRequests()
{
    std::lock_guard lock(registryMutex);
    for (WebClient* client : std::as_const(runningClients))
        client->cancel();
}

int runningRequestCount()
{
    // Clients that have started and have not yet been stopped.
    std::lock_guard lock(registryMutex);
    return int(runningClients.size());
}
