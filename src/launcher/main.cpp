// bin/obravix: prepares the user's own folder from the installed data, writes
// the settings and replaces itself with the program, started in that folder.
#include "settings/settingsstore.h"
#include "userinstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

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
    const QString user = userinstall::userFolder();
    const userinstall::Outcome outcome = userinstall::prepare(installed, user);
    if (!outcome.ok) {
        std::fprintf(stderr, "obravix: %s\n", qPrintable(outcome.error));
        return 1;
    }
    if (!userinstall::writeSettings(user, outcome.upgraded)) {
        std::fprintf(stderr, "obravix: não foi possível gravar %s\n",
                     qPrintable(SettingsStore::location()));
        return 1;
    }
    // The program finds media/ and docs/ from its current folder.
    if (!QDir::setCurrent(user)) {
        std::fprintf(stderr, "obravix: não foi possível entrar em %s\n", qPrintable(user));
        return 1;
    }
    const QByteArray path = QFile::encodeName(program);
    std::vector<char*> args{const_cast<char*>(path.constData())};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(path.constData(), args.data());
    std::fprintf(stderr, "obravix: não foi possível iniciar %s: %s\n", path.constData(),
                 std::strerror(errno));
    return 1;
}
