#pragma once

#include "iprogress.h"
#include "webclient.h"

#include <QString>

// Downloads one file with progress reports. Download() looks blocking but
// spins a local event loop, and every report reaches Progress on the calling
// thread.
class THttpDownloader final
{
    Q_DISABLE_COPY_MOVE(THttpDownloader)
public:
    THttpDownloader() = default;

    qint64 ReceivedBytes = 0;  // status line and header lines included
    qint64 ContentLength = -1; // -1 until a header line gives it
    WebClient* HttpClient = nullptr;
    IProgress* Progress = nullptr;
    // The most body bytes a download may bring; -1 for no limit.
    qint64 MaxBytes = -1;

    // False at once while another download of this object is running. A
    // cancelled download fails and leaves no file.
    bool Download(const QString& url, const QString& fileName, IProgress* progress,
                  CancelToken* cancel = nullptr);
    void SocketStatus(WebClient* sender, SocketReason reason, const QString& value);
    static qint64 ParseContentLength(const QString& line);

    // The running download fails and leaves no file.
    void cancel();
};
