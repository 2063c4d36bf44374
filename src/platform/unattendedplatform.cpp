#include "unattendedplatform.h"

#include <cstdio>

namespace platform {

namespace {

// One block per box, its kind and caption on the first line and a closing
// line after its text, which may have blank lines of its own.
void print(const char* kind, const QString& caption, const QString& text)
{
    std::fprintf(stderr, "[%s] %s\n%s\n[/%s]\n", kind, caption.toUtf8().constData(),
                 text.toUtf8().constData(), kind);
    std::fflush(stderr);
}

} // namespace

bool UnattendedPlatform::requested()
{
    return !qEnvironmentVariableIsEmpty("OBRAVIX_UNATTENDED");
}

void UnattendedPlatform::message(const QString& caption, const QString& text, Icon)
{
    print("mensagem", caption, text);
}

bool UnattendedPlatform::question(const QString& caption, const QString& text, Icon)
{
    print("pergunta", caption, text);
    return false;
}

SaveChoice UnattendedPlatform::saveFileName(QWidget*, const QString& filter)
{
    print("salvar", QString(), filter);
    return {};
}

} // namespace platform
