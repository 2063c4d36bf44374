/*
 * Runs one WebClient request per Download call, adds up the byte counts of its socketStatus
 * reports and passes them to an IProgress. HttpClient points at the client on the stack only while
 * Download runs. That is what makes a second call return false and lets cancel reach the running
 * transfer.
 */
#include "uhttpdownloader.h"

bool THttpDownloader::Download(const QString& url, const QString& fileName, IProgress* progress,
                               CancelToken* cancel)
{
    // A nested call, for instance from a progress handler run by the waiting event loop, is
    // refused here.
    if (HttpClient) return false;
    ReceivedBytes = 0;
    ContentLength = -1;
    Progress = progress;
    WebClient client;
    HttpClient = &client;
    // Set before get, because the client copies its limit when the request starts.
    client.setMaxBodySize(MaxBytes);
    QObject::connect(&client, &WebClient::socketStatus, &client,
                     [this](WebClient* sender, SocketReason reason, const QString& value) {
                         SocketStatus(sender, reason, value);
                     });
    client.get(url, fileName);
    const bool ok = awaitFinished(client, cancel);
    // The client is destroyed at the end of this scope, so the pointer must not outlive it.
    HttpClient = nullptr;
    return ok;
}

void THttpDownloader::SocketStatus(WebClient* sender, SocketReason reason, const QString& value)
{
    // Every report searches the header lines until one gives a length, so the maximum may arrive a
    // few reports late.
    if (ContentLength == -1) {
        const QStringList lines = sender->headerLines();
        for (const QString& line : lines) {
            ContentLength = ParseContentLength(line);
            if (ContentLength != -1) break;
        }
    }
    if (reason != SocketReason::ReadCount) return;
    ReceivedBytes += value.toLongLong();
    if (Progress)
        Progress->NotifyProgress(QLatin1String("ReadCount ") + value, ReceivedBytes, ContentLength);
}

qint64 THttpDownloader::ParseContentLength(const QString& line)
{
    if (!line.contains(QLatin1String("Content-Length:"))) return -1;
    // Exactly two parts: "Content-Length: 512" gives 512, and a line with a second colon gives -1.
    // The contains test is case-sensitive.
    const QStringList parts = line.split(u':');
    if (parts.size() != 2) return -1;
    bool ok = false;
    const qint64 length = parts[1].trimmed().toLongLong(&ok, 10);
    return ok ? length : -1;
}

void THttpDownloader::cancel()
{
    if (HttpClient) HttpClient->cancel();
}
