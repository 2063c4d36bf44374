// bin/obravix: prepares the user's own folder from the installed data, writes
// the settings and replaces itself with the program, started in that folder.
#include "cli/commandline.h"
#include "platform/unattendedplatform.h"
#include "settings/settingsstore.h"
#include "userinstall.h"
#include "widgets/desktopplatform.h"
#include "widgets/programicon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

const char usage[] =
    "uso: obravix [OPÇÃO-DO-QT...] [TERMO]\n"
    "     obravix --procurar TERMO\n"
    "     obravix --help | --version\n"
    "\n"
    "Prepara a pasta do usuário ($XDG_DATA_HOME/obravix, ou ~/.local/share/obravix)\n"
    "a partir dos dados instalados e inicia nela o Dicionário Obravix Desktop.\n"
    "Os argumentos são passados ao programa, que aceita as opções comuns dos\n"
    "programas Qt, como -platform NOME. Com TERMO, o programa mostra o verbete\n"
    "desse termo como se ele fosse digitado na busca. Se o programa já estiver\n"
    "aberto para o mesmo usuário, a janela aberta vem para a frente (e mostra o\n"
    "TERMO) em vez de abrir outra.\n"
    "\n";

// The program's options, then the launcher's own.
const char versionOption[] =
    "  --version         mostra a versão do programa e a dos dados instalados e\n"
    "                    termina\n";

bool asked(int argc, char* argv[], const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

// A box needs a desktop to show on; without one (a terminal over ssh) Qt would
// end the process instead of returning, and standard error says it all.
bool desktopAvailable()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

// Started from the menu, no one reads standard error: the reason also goes
// into a box.
int fail(int argc, char* argv[], const QString& reason)
{
    platform::DesktopPlatform desktop;
    if (platform::UnattendedPlatform::requested()) {
        platform::UnattendedPlatform unattended(desktop);
        userinstall::reportFailure(&unattended, reason);
        return 1;
    }
    if (!desktopAvailable()) {
        userinstall::reportFailure(nullptr, reason);
        return 1;
    }
    QApplication app(argc, argv);
    programicon::apply();
    platform::installPortugueseTranslations();
    userinstall::reportFailure(&desktop, reason);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QString installed;
    QString program;
    {
        QCoreApplication app(argc, argv);
        const QDir bin(QCoreApplication::applicationDirPath());
        installed = QDir::cleanPath(bin.filePath(QStringLiteral(DATA_FROM_BIN)));
        program = QDir::cleanPath(bin.filePath(QStringLiteral(PROGRAM_FROM_BIN)));
    }
    if (asked(argc, argv, "--help")) {
        std::fputs(usage, stdout);
        std::fputs(commandline::options, stdout);
        std::fputs(versionOption, stdout);
        return 0;
    }
    if (asked(argc, argv, "--version")) {
        const int data =
            userinstall::dataVersion(installed + QStringLiteral("/data/dobravix.data"));
        std::printf("Dicionário Obravix Desktop %s\n", OBRAVIX_VERSION);
        if (data >= 0)
            std::printf("Versão dos dados instalados: %d\n", data);
        else
            std::printf("Dados instalados não encontrados em %s\n", qPrintable(installed));
        return 0;
    }

    const QString user = userinstall::userFolder();
    const userinstall::Outcome outcome = userinstall::prepare(installed, user);
    if (!outcome.ok) return fail(argc, argv, outcome.error);
    if (!userinstall::writeSettings(user, outcome.upgraded))
        return fail(argc, argv,
                    QStringLiteral("Não foi possível gravar as configurações em %1.")
                        .arg(SettingsStore::location()));
    // The program finds media/ and docs/ from its current folder.
    if (!QDir::setCurrent(user))
        return fail(argc, argv, QStringLiteral("Não foi possível entrar na pasta %1.").arg(user));
    const QByteArray path = QFile::encodeName(program);
    std::vector<char*> args{const_cast<char*>(path.constData())};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(path.constData(), args.data());
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    return fail(argc, argv, QStringLiteral("Não foi possível iniciar %1: %2.").arg(program, why));
}
