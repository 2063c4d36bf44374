#include "endpoints.h"

#include "net/webclient.h"
#include "settings/settingsstore.h"

namespace update {

// Built from literals on every call: the error report's path is read while
// the program's globals are still being made, so no global string is used here.
#define OBRAVIX_SERVICE_ROOT "/dararozuru/"

QString path(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::Manifest:
        return QStringLiteral(OBRAVIX_SERVICE_ROOT "webservice/update.xml");
    case Endpoint::Notification:
        return QStringLiteral(OBRAVIX_SERVICE_ROOT "webservice/update.php?");
    case Endpoint::ErrorReport:
        return QStringLiteral(OBRAVIX_SERVICE_ROOT "addc.php?dump&html");
    }
    Q_UNREACHABLE();
    return {};
}

QString installerPath(int version)
{
    return QStringLiteral(OBRAVIX_SERVICE_ROOT "webservice/update%1.exe").arg(version);
}

QString entryPagePath(const QString& slug)
{
    return QStringLiteral(OBRAVIX_SERVICE_ROOT "o-que-e-") + slug + QStringLiteral(".html");
}

#undef OBRAVIX_SERVICE_ROOT

QString serviceAddress(const QString& path)
{
    return serviceUrl(settings::outside(settings::Key::WebServiceHost), path);
}

} // namespace update
