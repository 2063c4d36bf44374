#include "webservice.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

// A head that passes 64 KiB without a blank line, or a Content-Length over 1 MiB, gets a 400.
constexpr qint64 maxHead = 64 * 1024;
constexpr qint64 maxBody = 1024 * 1024;
// Enough queued on the socket to keep it busy without holding a large body.
constexpr qint64 sendBuffer = 256 * 1024;
constexpr qint64 chunk = 64 * 1024;

// Codes not listed still get a reason phrase, the word Status.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Built once on first use and kept for the program's life, which lets sendPiece wrap it without
// copying; the bytes are the same for each request.
const QByteArray& generatedPiece()
{
    static const QByteArray piece = [] {
        QByteArray bytes(chunk, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + 1);
        return bytes;
    }();
    return piece;
}

// Splits a form body on '&' and percent-decodes each name and value, joined by spaces:
// "a=1&b=x%20y" gives "a=1 b=x y", and a pair without '=' becomes "name=".
QString decodedFields(const QByteArray& body)
{
    QStringList fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        fields << QString::fromUtf8(QByteArray::fromPercentEncoding(name)) + u'=' +
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    }
    return fields.join(u' ');
}

// One connection: reads one request, sends one answer, closes.
class Session final : public QObject
{
public:
    // Parented to the socket, which deletes itself on disconnect, so the session ends with its
    // connection.
    Session(QTcpSocket* socket, std::function<WebReply(const WebRequest&)> answer,
            QList<WebRequest>* log)
        : QObject(socket), socket_(socket), answer_(std::move(answer)), log_(log)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Session::read);
        // Each finished write refills the queue unless trickling, where the timer alone paces the
        // body.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (!reply_.trickleMs) pump();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // Collects bytes until the blank line and the whole body are in; data arriving after the
    // answer is still read but dropped.
    void read()
    {
        in_ += socket_->readAll();
        if (answered_) return;
        const qsizetype headEnd = in_.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (in_.size() > maxHead) refuse();
            return;
        }
        WebRequest request;
        const QList<QByteArray> lines = in_.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            request.headerLines << line;
            // Header names match in any case and a later Content-Length overrides an earlier one;
            // mid(15) skips the name and colon, and non-numeric text gives 0.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (length < 0 || length > maxBody) return refuse();
        // Waits for more data: with the blank line at 100 and a length of 20, 124 bytes are
        // needed.
        if (in_.size() < headEnd + 4 + length) return;
        request.body = in_.mid(headEnd + 4, length);
        request.raw = in_.left(headEnd + 4 + length);
        answered_ = true;
        log_->append(request);
        send(answer_(request));
    }

    void refuse()
    {
        answered_ = true;
        WebReply reply;
        reply.status = 400;
        send(reply);
    }

    // A delay reposts the same reply with delayMs cleared; the timer is tied to the session, so it
    // is dropped if the connection goes first.
    void send(const WebReply& reply)
    {
        if (reply.delayMs > 0) {
            WebReply now = reply;
            now.delayMs = 0;
            QTimer::singleShot(reply.delayMs, this, [this, now] { send(now); });
            return;
        }
        reply_ = reply;
        qint64 size = reply.body.size();
        if (!reply.file.isEmpty()) {
            file_.setFileName(reply.file);
            if (!file_.open(QIODevice::ReadOnly)) {
                reply_ = WebReply();
                reply_.status = 404;
            }
            size = file_.size();
        }
        if (reply.generatedSize >= 0) size = reply.generatedSize;
        remaining_ = size;
        // A stall caps the bytes sent, while the Content-Length below still announces the full
        // size, such as 0 bytes sent of 5 MiB.
        if (reply_.stallAfter >= 0) remaining_ = qMin(remaining_, reply_.stallAfter);
        QByteArray head = "HTTP/1.0 " + QByteArray::number(reply_.status) + ' ' +
                          reasonPhrase(reply_.status) + "\r\n";
        for (const QByteArray& line : std::as_const(reply_.headerLines))
            head += line + "\r\n";
        if (reply_.sendLength) {
            const qint64 announced = reply_.announcedLength >= 0 ? reply_.announcedLength : size;
            head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        }
        head += "\r\n";
        socket_->write(head);
        // The timer sends trickleBytes per tick, so 1024 bytes every 50 ms is 20 KiB/s, until
        // finishIfDone closes the socket.
        if (reply_.trickleMs > 0) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { sendPiece(reply_.trickleBytes); });
            timer->start(reply_.trickleMs);
        } else {
            pump();
        }
    }

    // Keeps at most about sendBuffer plus one chunk queued, so a large body is read piece by piece
    // instead of all at once.
    void pump()
    {
        while (remaining_ > 0 && socket_->bytesToWrite() < sendBuffer)
            sendPiece(chunk);
        finishIfDone();
    }

    // Takes from the open file, then the generated pattern, then the in-memory body, whose next
    // unsent part starts at size minus remaining: a 10-byte body with 4 left sends mid(6, 4).
    void sendPiece(qint64 most)
    {
        const qint64 n = qMin(most, remaining_);
        if (n <= 0) return finishIfDone();
        QByteArray piece;
        if (file_.isOpen())
            piece = file_.read(n);
        else if (reply_.generatedSize >= 0)
            piece = QByteArray::fromRawData(generatedPiece().constData(), n);
        else
            piece = reply_.body.mid(reply_.body.size() - remaining_, n);
        remaining_ -= n;
        socket_->write(piece);
        // Trickled replies never reach pump, so the end is checked here.
        if (reply_.trickleMs) finishIfDone();
    }

    void finishIfDone()
    {
        // A stalled answer keeps the connection open until the client gives up.
        if (remaining_ == 0 && reply_.stallAfter < 0 && !closing_) {
            // closing_ limits disconnectFromHost to one call, since timer ticks and bytesWritten
            // can both reach here.
            closing_ = true;
            socket_->disconnectFromHost();
        }
    }

    QTcpSocket* socket_;
    std::function<WebReply(const WebRequest&)> answer_;
    QList<WebRequest>* log_;
    QByteArray in_;
    bool answered_ = false;
    bool closing_ = false;
    WebReply reply_;
    QFile file_;
    qint64 remaining_ = 0;
};

} // namespace

WebService::WebService(const QString& folder, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), folder_(folder)
{
    connect(server_, &QTcpServer::newConnection, this, &WebService::accept);
}

WebService::~WebService() = default;

bool WebService::listen(quint16 port)
{
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 WebService::port() const
{
    return server_->serverPort();
}

QString WebService::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

// Drains every pending connection, as one signal may stand for several; handler_ answers first,
// and an empty optional falls back to answer.
void WebService::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        new Session(
            socket,
            [this](const WebRequest& request) {
                if (handler_) {
                    if (std::optional<WebReply> reply = handler_(request)) return *reply;
                }
                return answer(request);
            },
            &requests_);
    }
}

// GET matches only update.xml or updateN.exe under the fixed path, such as
// /dararozuru/webservice/update3.exe; a file on disk wins, otherwise a size of 0 or more generates
// the body, otherwise 404.
WebReply WebService::answer(const WebRequest& request)
{
    static const QRegularExpression download(
        QStringLiteral("^/dararozuru/webservice/(update\\.xml|update[0-9]+\\.exe)$"));
    WebReply reply;
    const QString target = QString::fromLatin1(request.target);
    if (request.method == "GET") {
        const QRegularExpressionMatch match = download.match(target);
        const QString file = QDir(folder_).filePath(match.captured(1));
        const bool onDisk = match.hasMatch() && !folder_.isEmpty() && QFile::exists(file);
        // The size follows the extension: .exe uses the installer size and update.xml the manifest
        // size.
        const qint64 generatedSize =
            target.endsWith(QLatin1String(".exe")) ? generatedSize_ : generatedManifestSize_;
        if (onDisk) {
            reply.file = file;
        } else if (match.hasMatch() && generatedSize >= 0) {
            reply.generatedSize = generatedSize;
        } else {
            reply.status = 404;
            return reply;
        }
        reply.headerLines << (target.endsWith(QLatin1String(".xml"))
                                  ? QByteArray("Content-Type: text/xml")
                                  : QByteArray("Content-Type: application/octet-stream"));
        reply.sendLength = !noLength_;
        // Stalling sends only headers and leaves the connection open.
        if (stall_) reply.stallAfter = 0;
        reply.delayMs = delayMs_;
        if (trickleMs_ > 0) {
            reply.trickleMs = trickleMs_;
            reply.trickleBytes = 1024;
        }
        return reply;
    }
    // The two report targets must match exactly, trailing question mark included, and their
    // decoded fields go to logLine.
    if (request.method == "POST" &&
        (target == QLatin1String("/dararozuru/webservice/update.php?") ||
         target == QLatin1String("/dararozuru/addc.php?dump&html"))) {
        Q_EMIT logLine(target + u' ' + decodedFields(request.body));
        reply.body = "OK";
        return reply;
    }
    reply.status = 404;
    return reply;
}
