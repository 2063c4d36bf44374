#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace instance {

namespace {

const QByteArray magic = QByteArrayLiteral("OBRAVIX1 ");
const QByteArray answer = QByteArrayLiteral("ok\n");

QString userIdentity()
{
#ifdef Q_OS_WIN
    // Pipes are seen by every session of the machine: the name must differ
    // from user to user.
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') +
           qEnvironmentVariable("USERNAME");
#else
    return QString::number(::getuid());
#endif
}

} // namespace

bool nameGiven()
{
    return !qEnvironmentVariableIsEmpty("OBRAVIX_INSTANCE");
}

QString socketName()
{
    if (nameGiven()) return qEnvironmentVariable("OBRAVIX_INSTANCE");
    const QString name = QStringLiteral("obravix-") +
                         QString::fromLatin1(QCryptographicHash::hash(userIdentity().toUtf8(),
                                                                      QCryptographicHash::Sha256)
                                                 .toHex()
                                                 .left(16));
#ifdef Q_OS_WIN
    return name;
#else
    // The runtime folder is the user's alone (mode 0700), and emptied at
    // log-out, which takes a stale socket with it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
#endif
}

QByteArray encodeRequest(const QString& term)
{
    QString clean = term;
    for (QChar& c : clean)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    QByteArray utf8 = clean.toUtf8();
    const qsizetype room = maxRequestBytes - magic.size() - 1;
    if (utf8.size() > room) {
        qsizetype cut = room;
        // Back to the start of a character: continuation bytes are 10xxxxxx.
        while (cut > 0 && (uchar(utf8.at(cut)) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    return magic + utf8 + '\n';
}

std::optional<QString> decodeRequest(const QByteArray& line)
{
    if (!line.startsWith(magic) || line.size() + 1 > maxRequestBytes) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString term = utf8(line.mid(magic.size()));
    if (utf8.hasError()) return std::nullopt;
    for (const QChar c : term)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return std::nullopt;
    return term;
}

Server::Server(QString name, QObject* parent)
    : QObject(parent), name(std::move(name)), server(new QLocalServer(this))
{
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(maxPeers);
    connect(server, &QLocalServer::newConnection, this, &Server::accept);
}

Server::~Server() = default;

namespace {

// True when a program takes a connection on the name now.
bool someoneAnswers(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool answered = probe.waitForConnected(500);
    probe.abort();
    return answered;
}

} // namespace

Server::Listen Server::listen()
{
    // Asked first: with the user's access only, Qt makes the socket aside and
    // renames it into place, over a running program's as over a stale one.
    if (someoneAnswers(name)) return Listen::Taken;
    if (server->listen(name)) return Listen::Listening;
    if (server->serverError() != QAbstractSocket::AddressInUseError) return Listen::Failed;
    // A socket no one answers on: left by a program that ended without
    // closing it.
    QLocalServer::removeServer(name);
    return server->listen(name) ? Listen::Listening : Listen::Failed;
}

QString Server::errorString() const
{
    return server->errorString();
}

QString Server::fullServerName() const
{
    return server->fullServerName();
}

void Server::accept()
{
    while (QLocalSocket* peer = server->nextPendingConnection()) {
        if (peers >= maxPeers) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        ++peers;
        peer->setReadBufferSize(maxRequestBytes);
        connect(peer, &QObject::destroyed, this, [this] { --peers; });
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { read(peer); });
        // Whatever a peer is doing, it is gone after this.
        QTimer::singleShot(peerTimeoutMs, peer, [peer] {
            peer->abort();
            peer->deleteLater();
        });
        if (peer->bytesAvailable() > 0) read(peer);
    }
}

void Server::read(QLocalSocket* peer)
{
    if (peer->property("answered").toBool()) {
        peer->readAll();
        return;
    }
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() >= maxRequestBytes) {
            peer->abort();
            peer->deleteLater();
        }
        return;
    }
    QByteArray line = peer->readLine(maxRequestBytes);
    const bool whole = line.endsWith('\n');
    line.chop(1);
    const std::optional<QString> term = whole ? decodeRequest(line) : std::nullopt;
    if (!term) {
        peer->abort();
        peer->deleteLater();
        return;
    }
    peer->setProperty("answered", true);
    // The second start closes once it has read the answer. Closing from this
    // side instead would race with its read: on Windows, disconnecting a
    // pipe drops what the peer has not read yet.
    peer->write(answer);
    peer->flush();
    Q_EMIT requested(*term);
}

namespace {

enum class Attempt
{
    Answered,
    NoneRunning,
    Dropped, // taken, then closed with no answer
    NoAnswer
};

Attempt tryHandOver(const QString& name, const QByteArray& request, const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        // Nothing there, or a socket file no one listens on (a crash).
        const auto error = socket.error();
        if (error == QLocalSocket::ServerNotFoundError ||
            error == QLocalSocket::ConnectionRefusedError)
            return Attempt::NoneRunning;
        return Attempt::NoAnswer;
    }
    socket.write(request);
    socket.waitForBytesWritten(int(deadline.remainingTime()));
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < 16) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) break;
        reply += socket.read(16);
    }
    if (reply.startsWith(answer)) return Attempt::Answered;
    return socket.state() == QLocalSocket::UnconnectedState && !deadline.hasExpired()
               ? Attempt::Dropped
               : Attempt::NoAnswer;
}

} // namespace

Handover handOver(const QString& name, const QString& term, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray request = encodeRequest(term);
    // A program that took the connection and closed it unanswered dropped the
    // request as too slow in coming: under wine, a request's arrival on a pipe
    // has gone unnoticed that way now and then. Asked once more, it answers.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (tryHandOver(name, request, deadline)) {
        case Attempt::Answered:
            return Handover::Delivered;
        case Attempt::NoneRunning:
            return Handover::NoneRunning;
        case Attempt::NoAnswer:
            return Handover::NoAnswer;
        case Attempt::Dropped:
            break;
        }
    }
    return Handover::NoAnswer;
}

Start start(Server& server, const QString& term, QString* why)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (handOver(server.serverName(), term)) {
        case Handover::Delivered:
            return Start::HandedOver;
        case Handover::NoAnswer:
            *why = QStringLiteral("o programa aberto não respondeu; abrindo outro");
            return Start::Alone;
        case Handover::NoneRunning:
            break;
        }
        switch (server.listen()) {
        case Server::Listen::Listening:
            return Start::Listening;
        case Server::Listen::Failed:
            *why = server.errorString();
            return Start::Alone;
        case Server::Listen::Taken:
            break; // another start got there first: hand over to it
        }
    }
    *why = QStringLiteral("o programa aberto não respondeu; abrindo outro");
    return Start::Alone;
}

} // namespace instance
