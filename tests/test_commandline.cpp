// The program's command line: what a start asks for, and "obravix --procurar
// TERMO", which prints an entry without a window, read from a child process
// that has no display.
#include "cli/commandline.h"
#include "cli/termlookup.h"
#include "data/database.h"
#include "support/fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

using Kind = commandline::Request::Kind;

// Builds the test dictionary. Each entry is laid out as slug, term, meaning, synonyms, English
// translation and theme, then two fields left empty. The printed-entry rows below show the third
// through sixth fields coming out as the meaning, "Sinônimos", "Tradução em inglês" and "Tema".
QList<dictionary::Entry> lookupEntries()
{
    using E = dictionary::Entry;
    // The order matters. "concreto-armado" comes before "concreto-simples", so an exact "Concreto"
    // must win over the first entry the prefix lists. "viga" comes before "vigamento", which fixes
    // the order of the suggestions for "vigs".
    return {
        // The exact term is not the first its beginning lists.
        E{"concreto-armado", "Concreto armado", "Concreto com barras de aço.", "", "", "concreto",
          "", ""},
        E{"concreto-simples", "Concreto", "Mistura de cimento, areia, brita e água.",
          "Betão, Formigão", "Concrete", "concreto", "", ""},
        E{"agua", "Água", "Líquido da mistura.", "", "Water", "instalacoes-hidraulicas", "", ""},
        E{"aguada", "Aguada", "Pintura diluída em água.", "", "", "", "", ""},
        E{"caixa-dagua", "Caixa d'água", "Reservatório de água.", "Reservatório", "Water tank",
          "instalacoes-hidraulicas", "", ""},
        E{"cupula", "Cúpula", "Cobertura em forma de meia esfera.", "", "", "tema-novo", "", ""},
        E{"viga", "Viga", "Peça estrutural horizontal.", "Trave", "Beam", "concreto", "", ""},
        E{"vigamento", "Vigamento", "Conjunto de vigas.", "", "", "concreto", "", ""},
    };
}

// What one child run left behind. ended is false when the 60-second wait ran out.
struct Run
{
    bool ended = false;
    // Stays -1 when the child crashed or was killed, because exitCode() means nothing then.
    int exitCode = -1;
    QByteArray out, err;
};

// The real program, with no display of any kind in its environment.
Run runProgram(const QStringList& arguments)
{
    // Every variable that could give Qt a display or platform plugin is removed. A look-up that
    // tried to open a window would then fail, and the test would see that failure.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // The settings the test wrote, in its test location.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"),
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // The environment must be set before start() to reach the child.
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(PROGRAM), arguments);
    Run run;
    // A bound on a hang, not a measure of speed.
    run.ended = child.waitForFinished(60000);
    // The comma runs both calls under the if: a killed child is waited for again so its output can
    // still be read.
    if (!run.ended) child.kill(), child.waitForFinished();
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // Read only after the child has ended, so everything it wrote is already buffered.
    run.out = child.readAllStandardOutput();
    run.err = child.readAllStandardError();
#ifdef Q_OS_WIN
    // Text written to a Windows console or pipe ends its lines as Windows does.
    run.out.replace("\r\n", "\n");
    run.err.replace("\r\n", "\n");
#endif
    return run;
}

// SHA-256 of the whole file, or an empty array when the file cannot be opened.
QByteArray digest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test function. All of them share this one database and these
    // settings, which the child finds through XDG_CONFIG_HOME.
    void initTestCase()
    {
        QVERIFY(installation.createDatabase(lookupEntries()));
        installation.writeSettings();
    }

    // The kind is carried as an int so the data table needs no metatype for the enum; parse()
    // compares it the same way.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("unknown");
        const auto row = [](const char* name, QStringList arguments, Kind kind, QString term,
                            QStringList unknown = {}) {
            QTest::newRow(name) << arguments << int(kind) << term << unknown;
        };
        row("nothing", {}, Kind::Window, {});
        row("a term", {"telha"}, Kind::Window, "telha");
        // Separate words are joined with single blanks into one term.
        row("a term in words", {"concreto", "armado"}, Kind::Window, "concreto armado");
        // Blanks at the ends of an argument are dropped.
        row("a term in one word with blanks", {"  concreto armado "}, Kind::Window,
            "concreto armado");
        // Unknown options are kept in unknown, in their order. They are not taken as words of the
        // term and do not stop a window start.
        row("an unknown option left alone", {"-x", "telha", "--zzz"}, Kind::Window, "telha",
            {"-x", "--zzz"});
        // After "--", every argument is a word of the term, even one that looks like an option.
        row("a term that looks like an option", {"--", "-telha", "--help"}, Kind::Window,
            "-telha --help");
        row("a lone dash is a word", {"-"}, Kind::Window, "-");
        row("help", {"--help"}, Kind::Help, {});
        // -h asks for help even after a term.
        row("short help", {"telha", "-h"}, Kind::Help, {});
        row("look up", {"--procurar", "telha"}, Kind::Lookup, "telha");
        row("look up words", {"--procurar", "caixa", "d'água"}, Kind::Lookup, "caixa d'água");
        row("look up with =", {"--procurar=caixa", "d'água"}, Kind::Lookup, "caixa d'água");
        // "-platform" takes its value with it: neither counts as unknown or as part of the term.
        row("look up after a Qt option", {"-platform", "offscreen", "--procurar", "viga"},
            Kind::Lookup, "viga");
        // The argument after --procurar is its term, whatever it looks like.
        row("look up a word like an option", {"--procurar", "--help"}, Kind::Lookup, "--help");
        row("look up nothing", {"--procurar"}, Kind::Wrong, {});
        // Words that are blank or empty leave no term, which is as wrong as giving none.
        row("look up blanks", {"--procurar", " ", ""}, Kind::Wrong, {});
        row("look up nothing with =", {"--procurar="}, Kind::Wrong, {});
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, term);
        QFETCH(QStringList, unknown);
        const commandline::Request request = commandline::parse(arguments);
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.term, term);
        QCOMPARE(request.unknown, unknown);
        // A problem text is present exactly when the kind is Wrong.
        QCOMPARE(request.problem.isEmpty(), kind != int(Kind::Wrong));
    }

    // Which entry a term finds, and how.
    void whichEntryMatches_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("slug"); // "" for none
        // Only checked when an entry is found, so the M::Exact in the no-entry rows is never
        // compared.
        QTest::addColumn<int>("match");
        QTest::addColumn<QStringList>("suggestions");
        using M = termlookup::Match;
        const auto row = [](const char* name, QString term, QString slug, M match,
                            QStringList suggestions = {}) {
            QTest::newRow(name) << term << slug << int(match) << suggestions;
        };
        row("exact, though another comes first in the list", "Concreto", "concreto-simples",
            M::Exact);
        row("exact, blanks at the ends left out", "  Concreto\t", "concreto-simples", M::Exact);
        // A difference in case alone already makes the match Folded rather than Exact.
        row("another case", "concreto", "concreto-simples", M::Folded);
        row("without its accent", "agua", "agua", M::Folded);
        row("a misplaced accent", "Cupúla", "cupula", M::Folded);
        // Folding drops accents, case, blanks, hyphens and apostrophes alike, so "caixadagua" and
        // "caixa-d'agua" reach the same entry.
        row("without blanks or apostrophe", "caixadagua", "caixa-dagua", M::Folded);
        row("with a hyphen for the blank", "caixa-d'agua", "caixa-dagua", M::Folded);
        row("the start of a term", "Vig", "viga", M::Prefix);
        // Prefixes are tried against slugs as well as terms.
        row("the start of a slug", "caixa-d", "caixa-dagua", M::Prefix);
        // "cupú" starts no term as written. Only after folding does it start "cupula", which makes
        // the match Forgiving.
        row("the start, but only folded", "cupú", "cupula", M::Forgiving);
        // With no entry found, suggestions are terms listed in dictionary order.
        row("nothing, suggestions", "vigs", "", M::Exact, {"Viga", "Vigamento"});
        row("nothing at all", "xyzwq", "", M::Exact);
        // A term of blanks finds nothing and suggests nothing.
        row("blanks", "   ", "", M::Exact);
    }

    void whichEntryMatches()
    {
        QFETCH(QString, term);
        QFETCH(QString, slug);
        QFETCH(int, match);
        QFETCH(QStringList, suggestions);
        Database db;
        // Opened read-only on the shared fixture file, once for each row.
        QVERIFY(db.open(installation.databaseFile(), Database::Access::ReadOnly));
        const termlookup::Found found = termlookup::find(db.handle(), term);
        QCOMPARE(found.entry ? found.entry->slug : QString(), slug);
        if (found.entry) QCOMPARE(int(found.match), match);
        QCOMPARE(found.suggestions, suggestions);
    }

    // The printed layout is the term, then the meaning, then, only if any side field is set, a
    // blank line followed by the labelled fields that are not empty.
    void printedEntry_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("printed");
        QTest::newRow("every field") << "Concreto"
                                     << "Concreto\n"
                                        "Mistura de cimento, areia, brita e água.\n"
                                        "\n"
                                        "Sinônimos: Betão, Formigão\n"
                                        "Tradução em inglês: Concrete\n"
                                        "Tema: Concreto\n";
        // "concreto" prints as "Concreto", but "tema-novo" has no label and prints as stored.
        QTest::newRow("empty fields left out, a theme without label as stored")
            << "cupula"
            << "Cúpula\n"
               "Cobertura em forma de meia esfera.\n"
               "\n"
               "Tema: tema-novo\n";
        // With no side fields there is no trailing blank line.
        QTest::newRow("no side fields") << "aguada"
                                        << "Aguada\n"
                                           "Pintura diluída em água.\n";
    }

    // What a user reads: UTF-8 on standard output, status 0, nothing on
    // standard error, no display needed.
    void printedEntry()
    {
        QFETCH(QString, term);
        QFETCH(QString, printed);
        const Run run = runProgram({QStringLiteral("--procurar"), term});
        // If the child timed out, whatever it wrote to standard error becomes the failure message.
        QVERIFY2(run.ended, run.err.constData());
        QCOMPARE(run.exitCode, 0);
        // Decoded as UTF-8 so the accented letters compare as text.
        QCOMPARE(QString::fromUtf8(run.out), printed);
        QCOMPARE(run.err, QByteArray());
    }

    // A term that is not found gives exit 1, with the suggestions on standard error indented by
    // two blanks. A missing term gives exit 2: the problem, a blank line, then usage and options.
    void notFound_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("with suggestions")
            << QStringList{"--procurar", "vigs"} << 1
            << "Nada encontrado\nVocê quis dizer:\n  Viga\n  Vigamento\n";
        QTest::newRow("without one")
            << QStringList{"--procurar", "xyzwq"} << 1 << "Nada encontrado\n";
        QTest::newRow("no term") << QStringList{"--procurar"} << 2
                                 << QString("obravix: falta o termo de --procurar\n\n") +
                                        QString::fromUtf8(commandline::usage) +
                                        QString::fromUtf8(commandline::options);
    }

    void notFound()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const Run run = runProgram(arguments);
        QVERIFY(run.ended);
        QCOMPARE(run.exitCode, exitCode);
        // Every failure here writes nothing at all to standard output.
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err), err);
    }

    // The look-up only reads: a dictionary no one may write is enough, and
    // it is left as it was.
    void readsOnly()
    {
        const QString file = installation.databaseFile();
        const QByteArray before = digest(file);
        const QFileDevice::Permissions permissions = QFile::permissions(file);
        // Only the owner may read, so any attempt to write or journal the file would fail.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        const Run run = runProgram({QStringLiteral("--procurar"), QStringLiteral("viga")});
        // Restored before any check. A failing QVERIFY returns at once and would otherwise leave
        // the shared file unwritable for the tests after this one.
        QFile::setPermissions(file, permissions);
        QVERIFY(run.ended);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Viga\n"));
        // An unchanged digest shows the look-up wrote nothing into the file.
        QCOMPARE(digest(file), before);
    }

    void noDictionary()
    {
        // Without settings the program cannot find the dictionary. The settings are written back
        // before the checks, for the same reason as in readsOnly.
        Installation::removeSettings();
        const Run run = runProgram({QStringLiteral("--procurar"), QStringLiteral("viga")});
        installation.writeSettings();
        QVERIFY(run.ended);
        // Exit 2, the same status as a missing term, with nothing on standard output.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("obravix: não foi possível abrir o banco de dados do "
                                    "dicionário"),
                 run.err.constData());
    }

    void help()
    {
        const Run run = runProgram({QStringLiteral("--help")});
        QVERIFY(run.ended);
        QCOMPARE(run.exitCode, 0);
        // Help goes to standard output: exactly the usage followed by the options.
        QCOMPARE(run.out, QByteArray(commandline::usage) + commandline::options);
    }

private:
    // Shared by every test function; its database and settings are made in initTestCase.
    Installation installation;
};

// Creates the application object and runs the private slots in the order they are declared.
QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
