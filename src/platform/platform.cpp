/*
 * Keeps the installed Platform in a file-local pointer: install replaces it, and current
 * dereferences it.
 */
#include "platform.h"

#include <QStandardPaths>
#include <QtGlobal>

namespace platform {

namespace {
Platform* installed = nullptr;
}

Platform& current()
{
    Q_ASSERT_X(installed, "platform::current", "no platform installed");
    return *installed;
}

void install(Platform* p)
{
    installed = p;
}

QString userDataFolder()
{
    const QString chosen = qEnvironmentVariable("OBRAVIX_DATA_DIR");
    // An empty or unset variable falls back to the system's per-user folder.
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            : chosen;
}

} // namespace platform
