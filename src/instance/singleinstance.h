#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One program at a time for a user. The running program listens on a local
// socket only its user may open (in the user's runtime folder on Linux, a
// pipe with the user's access on Windows); a second start connects, hands
// over its request (bring the window to the front, and show a term) and
// ends instead of opening a second window on the same dictionary.
//
// A request is one line, "OBRAVIX1 " then the term in UTF-8 (maybe empty),
// answered by "ok". The running program never waits for a peer: it reads
// what arrives as it arrives, and drops a peer that sends more than
// maxRequestBytes, something else than a request, or no whole request within
// peerTimeoutMs.
namespace instance {

inline constexpr int maxRequestBytes = 4096;
inline constexpr int peerTimeoutMs = 2000;
inline constexpr int maxPeers = 8;
// How long a second start waits for the answer. Longer than the peers are
// given: a program still starting (its splash pauses, the update check)
// answers only once its start-up is through.
inline constexpr int handOverTimeoutMs = 15000;

// The socket's name for this user: "obravix-" and a digest of the user's
// identity, in the user's runtime folder where there is one; or the name the
// environment variable OBRAVIX_INSTANCE gives (tests use their own).
QString socketName();
// True when OBRAVIX_INSTANCE names a socket.
bool nameGiven();

// The request's bytes for a term; control characters (a newline would end
// the request) become blanks, and a term too long for a request is cut at a
// character's end.
QByteArray encodeRequest(const QString& term);
// The term of a whole request line (without its newline); nothing when the
// line is no request.
std::optional<QString> decodeRequest(const QByteArray& line);

class Server : public QObject
{
    Q_OBJECT
public:
    explicit Server(QString name, QObject* parent = nullptr);
    ~Server() override;

    enum class Listen
    {
        Listening,
        Taken, // another program answers on the name
        Failed
    };
    // Listens on the name. A socket left by a program that ended without
    // closing it (a crash) is removed, once no one answers on it.
    Listen listen();
    QString errorString() const;
    QString serverName() const { return name; }
    QString fullServerName() const;

Q_SIGNALS:
    // A second start asked for the window, and to show term when not empty.
    void requested(const QString& term);

private:
    void accept();
    void read(QLocalSocket* peer);

    QString name;
    QLocalServer* server;
    int peers = 0;
};

// A second start's side: connects to the running program and hands over the
// request, waiting at most timeoutMs in all.
enum class Handover
{
    Delivered,
    NoneRunning, // no program listens: this one should start
    NoAnswer     // something listens but did not take the request
};
Handover handOver(const QString& name, const QString& term, int timeoutMs = handOverTimeoutMs);

// What a start does about a program already running: hands its term over to
// it (and ends), or listens on the name itself. Alone when neither worked (a
// program that does not answer, a name no one can listen on): the start goes
// on without either, and why says why. Of two starts at once, the one that
// does not get the name hands over to the one that does.
enum class Start
{
    HandedOver,
    Listening,
    Alone
};
Start start(Server& server, const QString& term, QString* why);

} // namespace instance
