// Writes the settings the way the program's installer does: the install path
// always, the other values only where absent so a user's own choices survive.
#include "app/settingsstore.h"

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
    SettingsStore store;
    if (!store.openWrite()) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(SettingsStore::location()));
        return 1;
    }
    store.writeText(QStringLiteral("path"), QDir(args[2]).absolutePath());
    if (!store.hasValue(QStringLiteral("checkupdate")))
        store.writeBool(QStringLiteral("checkupdate"), false);
    if (!store.hasValue(QStringLiteral("infupdate")))
        store.writeBool(QStringLiteral("infupdate"), false);
    if (!store.hasValue(QStringLiteral("color1")))
        store.writeText(QStringLiteral("color1"), QStringLiteral("$00CECECE"));
    if (!store.hasValue(QStringLiteral("color2")))
        store.writeText(QStringLiteral("color2"), QStringLiteral("$00AEAFAF"));
    store.close();
    return 0;
}
