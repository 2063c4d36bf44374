// Exit 0 only for a valid installer of the publisher, 1 for any refused file and 2 for
// a wrong command line, so scripts can tell a bad file from a bad call.
#include "settings/settingsstore.h"
#include "signature/signature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

struct Trust
{
    QString publisher;
    QString caFile;
};

// What the command line does not say; the program's settings InstallerPublisher and
// InstallerCaFile are meant to take this place.
// The program's own settings, so the tool judges a file as the update would.
Trust defaultTrust()
{
    return {settings::outside(settings::Key::InstallerPublisher),
            settings::outside(settings::Key::InstallerCaFile)};
}

void printLine(std::FILE* stream, const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stream);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption publisherOption(
        QStringLiteral("publisher"), QStringLiteral("Editor esperado."), QStringLiteral("NOME"));
    const QCommandLineOption caOption(QStringLiteral("ca"),
                                      QStringLiteral("Autoridades confiáveis extras (PEM)."),
                                      QStringLiteral("ARQUIVO"));
    parser.addOption(publisherOption);
    parser.addOption(caOption);
    parser.addPositionalArgument(QStringLiteral("ARQUIVO"), QStringLiteral("Instalador."));
    if (!parser.parse(app.arguments()) || parser.positionalArguments().size() != 1) {
        for (const QString& name : parser.unknownOptionNames())
            printLine(stderr, QStringLiteral("Opção desconhecida: %1.").arg(name));
        printLine(stderr, QStringLiteral("uso: obravix-verify [--publisher NOME] [--ca ARQUIVO] "
                                         "ARQUIVO"));
        return 2;
    }

    Trust trust = defaultTrust();
    if (parser.isSet(publisherOption)) trust.publisher = parser.value(publisherOption);
    if (parser.isSet(caOption)) trust.caFile = parser.value(caOption);
    const SignatureResult result = verifyInstallerSignature(
        parser.positionalArguments().constFirst(), trust.publisher, trust.caFile);
    printLine(stdout, result.message);
    return result.verdict == SignatureVerdict::Valid ? 0 : 1;
}
