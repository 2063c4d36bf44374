// Downloads a large installer from the local web service through
// THttpDownloader, then the same file with the curl command, and prints time,
// throughput and how far the process's resident memory rose meanwhile.
//   bench_download [SIZE_MIB]   (default 1024)
// The server makes the installer on the fly (no disk, no page cache); the
// downloaded copy is deleted at the end.
#include "net/uhttpdownloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace {

// A /proc/self/status figure in KiB, e.g. "VmRSS" or "VmHWM".
qint64 statusKiB(const char* name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Makes VmHWM start again from the current resident size.
void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly)) file.write("5");
}

class Counter final : public IProgress
{
public:
    void NotifyProgress(const QString&, qint64 current, qint64 maximum) override
    {
        ++reports;
        last = current;
        this->maximum = maximum;
    }
    qint64 reports = 0;
    qint64 last = 0;
    qint64 maximum = 0;
};

double mibPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / (1024.0 * 1024.0) / (double(ms) / 1000.0) : 0.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const qint64 size = mib * 1024 * 1024;
    QTemporaryDir served; // empty: the installer is generated
    QTemporaryDir target;
    QProcess server;
    server.start(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/../tools/webservice/obravix-webservice"),
                 {served.path(), QStringLiteral("--generated-installer"), QString::number(mib)});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "obravix-webservice did not start (build its target)\n");
        return 1;
    }
    const QString host = QString::fromLatin1(server.readLine().trimmed());
    const QString url = serviceUrl(host, QStringLiteral("/dararozuru/webservice/update9.exe"));
    const QString destination = target.filePath(QStringLiteral("update.exe"));

    const qint64 rssBefore = statusKiB("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    THttpDownloader downloader;
    Counter progress;
    const bool ok = downloader.Download(url, destination, &progress);
    const qint64 ms = clock.elapsed();
    const qint64 peak = statusKiB("VmHWM");
    const qint64 written = QFileInfo(destination).size();
    QFile::remove(destination);

    // The curl command, to nowhere and to a file in the same folder as ours.
    clock.restart();
    const int curl =
        QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"),
                                                   QStringLiteral("/dev/null"), url});
    const qint64 curlMs = clock.elapsed();
    clock.restart();
    const int curlFile = QProcess::execute(
        QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), destination, url});
    const qint64 curlFileMs = clock.elapsed();
    // Then the same flush to disk as the program's (QSaveFile's commit syncs
    // the file before renaming it), so that both end with the bytes on disk.
    {
        QFile written(destination);
        if (written.open(QIODevice::ReadWrite)) ::fsync(written.handle());
    }
    const qint64 curlFileSyncedMs = clock.elapsed();
    QFile::remove(destination);
    server.kill();
    server.waitForFinished();

    std::printf("size                 %lld MiB\n", size / (1024 * 1024));
    std::printf("THttpDownloader      %s, %lld ms, %.1f MiB/s, file %lld bytes, %lld progress "
                "reports, last %lld of %lld\n",
                ok ? "ok" : "FAILED", ms, mibPerSecond(size, ms), written, progress.reports,
                progress.last, progress.maximum);
    std::printf("resident memory      %lld KiB before, peak %lld KiB during: +%lld KiB\n",
                rssBefore, peak, peak - rssBefore);
    std::printf("curl -s -o /dev/null %s, %lld ms, %.1f MiB/s\n", curl == 0 ? "ok" : "FAILED",
                curlMs, mibPerSecond(size, curlMs));
    std::printf("curl -s -o FILE      %s, %lld ms, %.1f MiB/s\n", curlFile == 0 ? "ok" : "FAILED",
                curlFileMs, mibPerSecond(size, curlFileMs));
    std::printf("curl -s -o FILE, then fsync %s, %lld ms, %.1f MiB/s\n",
                curlFile == 0 ? "ok" : "FAILED", curlFileSyncedMs,
                mibPerSecond(size, curlFileSyncedMs));
    return ok && curl == 0 && curlFile == 0 ? 0 : 1;
}
