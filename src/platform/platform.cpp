#include "platform.h"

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

} // namespace platform
