#pragma once

#include <QObject>
#include <QString>
#include <functional>

class WebClient;
class CancelToken;

namespace update {

// How long the splash waits for the start-up check before the window comes up
// without its answer: a stalled service must not hold the program's start.
inline constexpr int startupCheckWaitMs = 3000;

// What became of the fetch of an installer.
enum class Fetch
{
    Ready,     // downloaded and signed by the publisher
    Cancelled, // stopped by the user: no part of the file is left
    Failed,    // not downloaded, or refused (the reason says why)
    Abandoned, // the program is closing: nothing more is said
};

// What became of the start of a downloaded installer.
enum class Start
{
    Started,
    Refused,    // no longer proves itself, or cannot be held: removed
    NotStarted, // proven, but the system did not start it
};

template <typename Outcome> struct Result
{
    Outcome outcome;
    QString refusal; // the signature check's sentence, when it refused the file
};

// The update protocol of the maker's web service, apart from any window: the
// manifest check (in the background at start-up, or on request), the notice
// that an installer is about to be fetched, the bounded and cancellable download
// on a worker thread, the installer's signature, the favourites backup handed
// over to the installer, and the installer's start.
//
// The requests made on request look blocking but spin a local event loop, so
// the window repaints and answers while they run.
class Service final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Service)
public:
    // writeBackup writes the favourites to the file it is given and says
    // whether the whole of it was written.
    explicit Service(std::function<bool(const QString& fileName)> writeBackup,
                     QObject* parent = nullptr);
    ~Service() override;

    // The start-up check: the manifest's fetch starts and checkAnswered follows.
    void startCheck();
    bool isChecking() const { return startupCheck != nullptr; }
    // Waits at most ms for the start-up check; false while it goes on.
    bool awaitCheck(int ms);
    // The manifest fetched on request; false when the fetch failed.
    bool check();
    // The version the manifest last fetched offers; 0 without a readable one.
    int availableVersion() const;

    // The notice to the service, the download of the installer one version
    // above installed and its signature check; progress meanwhile.
    Result<Fetch> fetchInstaller(int installed);
    bool isFetching() const { return fetchCancel != nullptr; }
    // Stops a running fetch; it ends as Fetch::Cancelled.
    void cancel();

    // The favourites where the installer's next start finds them.
    QString backupFile() const;
    bool writeBackup();

    // Proves the downloaded installer again while it is held, then starts it.
    Result<Start> startInstaller();
    QString installerFile() const;

    // The program is closing: every request still on its way ends now, and
    // the answers that come back are dropped.
    void shutdown();

Q_SIGNALS:
    void checkAnswered(bool ok);
    // Bytes of the installer's response so far (headers included) against its
    // length, -1 while that is not known.
    void progress(qint64 current, qint64 maximum);

private:
    void startupCheckFinished(bool ok);

    std::function<bool(const QString&)> backupWriter;
    WebClient* startupCheck = nullptr;
    CancelToken* fetchCancel = nullptr;
    bool closing = false;
};

} // namespace update
