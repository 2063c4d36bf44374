// Serves a folder as the maker's web service on 127.0.0.1, for trying the
// update check, the download and the error report by hand.
#include "webservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Builds a WebService from the options, prints its host and runs the event loop until the process
// is stopped; each failure returns before the loop starts.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serve PASTA como o serviço web: update.xml e updateN.exe por GET, "
                       "update.php? e addc.php?dump&html por POST."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("PASTA"),
                                 QStringLiteral("pasta com update.xml e updateN.exe"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("porta (sem ela, uma porta livre)"),
                                  QStringLiteral("N"));
    const QCommandLineOption stall(QStringLiteral("stall"),
                                   QStringLiteral("envia só os cabeçalhos e fica em silêncio"));
    const QCommandLineOption noLength(QStringLiteral("no-length"),
                                      QStringLiteral("responde sem Content-Length"));
    const QCommandLineOption generated(
        QStringLiteral("generated-installer"),
        QStringLiteral("instaladores ausentes da pasta são gerados na hora, com MIB mebibytes"),
        QStringLiteral("MIB"));
    const QCommandLineOption generatedManifest(
        QStringLiteral("generated-manifest"),
        QStringLiteral("update.xml ausente da pasta é respondido com KIB kibibytes de enchimento"),
        QStringLiteral("KIB"));
    const QCommandLineOption delay(
        QStringLiteral("delay"),
        QStringLiteral("responde manifestos e instaladores só depois de MS milissegundos"),
        QStringLiteral("MS"));
    const QCommandLineOption trickle(
        QStringLiteral("trickle"),
        QStringLiteral("envia manifestos e instaladores 1 KiB a cada MS milissegundos"),
        QStringLiteral("MS"));
    parser.addOptions({port, stall, noLength, generated, generatedManifest, delay, trickle});
    // process() handles --help and option errors itself by printing and exiting, so the code below
    // sees only parsed options.
    parser.process(app);
    // Exactly one folder is required, and showHelp(2) exits with status 2.
    if (parser.positionalArguments().size() != 1) parser.showHelp(2);

    WebService service(QDir(parser.positionalArguments()[0]).absolutePath());
    service.setStall(parser.isSet(stall));
    service.setNoLength(parser.isSet(noLength));
    // The value is in mebibytes, so --generated-installer 3 gives 3 * 1024 * 1024 = 3145728 bytes;
    // text that is not a number gives 0, an empty installer.
    if (parser.isSet(generated))
        service.setGeneratedInstallerSize(parser.value(generated).toLongLong() * 1024 * 1024);
    if (parser.isSet(generatedManifest))
        service.setGeneratedManifestSize(parser.value(generatedManifest).toLongLong() * 1024);
    // An unset option has an empty value, which toInt turns into 0.
    service.setDelay(parser.value(delay).toInt());
    service.setTrickle(parser.value(trickle).toInt());
    // Each log line is flushed at once so a script reading the pipe sees it while the service
    // runs.
    QObject::connect(&service, &WebService::logLine, [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    bool portOk = true;
    // Without --port the port is 0, which lets the server pick a free one, and portOk stays true.
    const uint wanted = parser.isSet(port) ? parser.value(port).toUInt(&portOk) : 0;
    // The range check comes before the cast to quint16, which would otherwise wrap 65536 to 0 and
    // pick a free port.
    if (!portOk || wanted > 65535 || !service.listen(quint16(wanted))) {
        std::fprintf(stderr, "não foi possível escutar em 127.0.0.1:%s\n",
                     qPrintable(parser.value(port)));
        return 1;
    }
    // The first line is the value for WebServiceHost.
    std::printf("%s\n", qPrintable(service.host()));
    // Flushed before the event loop so a reader gets the host before any request arrives.
    std::fflush(stdout);
    return app.exec();
}
