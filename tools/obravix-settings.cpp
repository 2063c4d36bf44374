// Writes the settings the way the program's installer does: the install path
// always, the other values only where absent so a user's own choices survive.
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args[1] != QLatin1String("--install")) {
        std::fprintf(stderr, "uso: obravix-settings --install PASTA-DA-INSTALACAO\n");
        return 2;
    }
    if (!settings::install(QDir(args[2]).absolutePath())) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(SettingsStore::location()));
        return 1;
    }
    return 0;
}
