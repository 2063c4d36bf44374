#include "updateservice.h"

#include "endpoints.h"
#include "net/formencoding.h"
#include "net/iprogress.h"
#include "net/manifest.h"
#include "net/uhttpdownloader.h"
#include "net/webclient.h"
#include "platform/platform.h"
#include "settings/settingsstore.h"
#include "signature/signature.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace update {

namespace {

// A file of the update folder, from the install path as the settings hold it now.
QString updateFile(const QString& name)
{
    SettingsStore store;
    QString path;
    if (store.openRead()) path = store.readText(settings::Key::Path);
    return QDir::toNativeSeparators(path + QStringLiteral("/update/") + name);
}

QString manifestFile()
{
    return updateFile(QStringLiteral("update.xml"));
}

// Nothing downloaded is started before its publisher is proven.
SignatureResult installerSignature(const QString& fileName)
{
    return verifyInstallerSignature(fileName, settings::outside(settings::Key::InstallerPublisher),
                                    settings::outside(settings::Key::InstallerCaFile));
}

// The installer's size limit from the settings; a value that is not a
// positive number of mebibytes stands for the table's.
qint64 installerLimit()
{
    bool ok = false;
    qint64 mib = settings::outside(settings::Key::InstallerMaxMiB).trimmed().toLongLong(&ok);
    if (!ok || mib <= 0 || mib > (qint64(1) << 40))
        mib = settings::defaultText(settings::Key::InstallerMaxMiB).toLongLong();
    return mib * 1024 * 1024;
}

// The downloader's reports as the service's signal.
class ProgressRelay final : public IProgress
{
public:
    explicit ProgressRelay(std::function<void(qint64, qint64)> report) : report(std::move(report))
    {
    }
    void NotifyProgress(const QString&, qint64 current, qint64 maximum) override
    {
        report(current, maximum);
    }

private:
    std::function<void(qint64, qint64)> report;
};

} // namespace

Service::Service(std::function<bool(const QString&)> writeBackup, QObject* parent)
    : QObject(parent), backupWriter(std::move(writeBackup))
{
}

Service::~Service() = default;

void Service::startCheck()
{
    // The fetch runs on its own thread; its client is this service's child, so
    // closing the window that owns the service ends it.
    startupCheck = new WebClient(this);
    startupCheck->setMaxBodySize(maxManifestSize);
    connect(startupCheck, &WebClient::finished, this, &Service::startupCheckFinished);
    startupCheck->get(serviceAddress(path(Endpoint::Manifest)), manifestFile());
}

bool Service::awaitCheck(int ms)
{
    if (startupCheck) {
        QEventLoop loop;
        connect(startupCheck, &WebClient::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !startupCheck;
}

void Service::startupCheckFinished(bool ok)
{
    startupCheck->deleteLater();
    startupCheck = nullptr;
    if (closing) return;
    Q_EMIT checkAnswered(ok);
}

bool Service::check()
{
    // Stopped as it arrives at its limit: anything larger is no manifest.
    return DownloadToFile(serviceAddress(path(Endpoint::Manifest)), manifestFile(), nullptr,
                          maxManifestSize);
}

int Service::availableVersion() const
{
    return readManifestVersion(manifestFile());
}

Result<Fetch> Service::fetchInstaller(int installed)
{
    CancelToken cancel;
    fetchCancel = &cancel;
    const int target = updateTargetVersion(installed, availableVersion());
    const QString installer = installerFile();
    if (QFileInfo::exists(installer)) QFile::remove(installer);

    // The notification's answer and failure do not matter.
    postForm(serviceAddress(path(Endpoint::Notification)),
             formBody({{QStringLiteral("ver"), QString::number(target)}}), &cancel);
    ProgressRelay relay(
        [this](qint64 current, qint64 maximum) { Q_EMIT progress(current, maximum); });
    THttpDownloader downloader;
    downloader.MaxBytes = installerLimit();
    const bool downloaded =
        !closing && !cancel.isCancelled() &&
        downloader.Download(serviceAddress(installerPath(target)), installer, &relay, &cancel);
    fetchCancel = nullptr;
    if (closing) return {Fetch::Abandoned, {}};
    if (cancel.isCancelled()) return {Fetch::Cancelled, {}};
    if (!downloaded) return {Fetch::Failed, {}};
    const SignatureResult signature = installerSignature(installer);
    if (signature.verdict != SignatureVerdict::Valid) {
        QFile::remove(installer);
        return {Fetch::Failed, signature.message};
    }
    return {Fetch::Ready, {}};
}

void Service::cancel()
{
    if (fetchCancel) fetchCancel->cancel();
}

QString Service::backupFile() const
{
    return updateFile(QStringLiteral("backup.sql"));
}

bool Service::writeBackup()
{
    return backupWriter(backupFile());
}

QString Service::installerFile() const
{
    return updateFile(QStringLiteral("update.exe"));
}

Result<Start> Service::startInstaller()
{
    platform::Platform& desktop = platform::current();
    const QString fileName = installerFile();
    // Whoever can write the update folder could have replaced the file since it
    // was proven: it is held from here until its process has started, and
    // proven again under the hold.
    std::unique_ptr<platform::FileHold> hold = desktop.holdFile(fileName);
    const SignatureResult signature =
        hold ? installerSignature(fileName) : SignatureResult{SignatureVerdict::Unreadable, {}, {}};
    if (signature.verdict != SignatureVerdict::Valid) {
        hold.reset();
        QFile::remove(fileName);
        return {Start::Refused, signature.message};
    }
    const bool started =
        desktop.shellOpen(fileName, settings::outside(settings::Key::InstallerParameter));
    hold.reset();
    return {started ? Start::Started : Start::NotStarted, {}};
}

void Service::shutdown()
{
    closing = true;
    // Every request of the program, the error report's too: none outlives the window.
    cancelAllRequests();
}

} // namespace update
