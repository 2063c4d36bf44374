#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QTcpServer;

struct WebRequest
{
    QByteArray raw; // request line, header lines and body exactly as received
    QByteArray method;
    QByteArray target;
    QList<QByteArray> headerLines; // without line ends
    QByteArray body;
};

struct WebReply
{
    int status = 200;
    QList<QByteArray> headerLines; // Content-Length is added unless sendLength is false
    QByteArray body;
    QString file;              // when set, the body is streamed from this file
    qint64 generatedSize = -1; // when set, a body of this size made on the fly
    bool sendLength = true;
    qint64 announcedLength = -1; // a Content-Length other than the real one
    qint64 stallAfter = -1;      // body bytes sent before going silent, connection kept
    int trickleMs = 0;           // with trickleBytes: one small piece every trickleMs
    qint64 trickleBytes = 0;
    int delayMs = 0; // nothing is sent, not even the status line, for this long
};

// A stand-in for the maker's web service on 127.0.0.1: it serves the
// manifest and the installers from a folder, accepts the two form posts, and
// records every request. Answers are HTTP/1.0 and end the connection. Tests
// answer chosen requests themselves through a handler.
class WebService final : public QObject
{
    Q_OBJECT
public:
    explicit WebService(const QString& folder = {}, QObject* parent = nullptr);
    ~WebService() override;

    bool listen(quint16 port = 0);
    quint16 port() const;
    // The value of the program's WebServiceHost setting for this server.
    QString host() const;

    // Installers and manifests are answered with headers only, then silence.
    void setStall(bool stall) { stall_ = stall; }
    // Installers and manifests are answered without Content-Length.
    void setNoLength(bool noLength) { noLength_ = noLength; }
    // Installers missing from the folder are made on the fly, this many bytes
    // long, so a large download needs neither disk nor page cache.
    void setGeneratedInstallerSize(qint64 size) { generatedSize_ = size; }
    // A manifest missing from the folder is answered with this many bytes of
    // filler: one far larger than any manifest.
    void setGeneratedManifestSize(qint64 size) { generatedManifestSize_ = size; }
    // Installers and manifests are answered only after this many milliseconds.
    void setDelay(int ms) { delayMs_ = ms; }
    // Installer and manifest bodies go out one KiB every this many milliseconds.
    void setTrickle(int ms) { trickleMs_ = ms; }

    using Handler = std::function<std::optional<WebReply>(const WebRequest&)>;
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    const QList<WebRequest>& requests() const { return requests_; }

    // How the maker's service answers, from the folder.
    WebReply answer(const WebRequest& request);

Q_SIGNALS:
    // One line per accepted form post: its target and decoded fields.
    void logLine(const QString& line);

private:
    void accept();

    QTcpServer* server_;
    QString folder_;
    bool stall_ = false;
    bool noLength_ = false;
    qint64 generatedSize_ = -1;
    qint64 generatedManifestSize_ = -1;
    int delayMs_ = 0;
    int trickleMs_ = 0;
    Handler handler_;
    QList<WebRequest> requests_;
};
