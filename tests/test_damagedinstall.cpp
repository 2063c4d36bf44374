// The real program started on damaged installations: each one must either
// start normally or end with a clear Portuguese message and a non-zero exit,
// never crash, hang or start on a broken state.
#include "data/database.h"
#include "dictionarybuilder/dictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// An installation as the installer lays it out, its settings written by the
// installer's own settings tool into a home of its own.
struct Site
{
    ~Site()
    {
        // Writable again, so the folder can go.
        QFile::setPermissions(install() + QStringLiteral("/data"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir root;
    QString install() const { return root.filePath(QStringLiteral("instalacao")); }
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString database() const { return install() + QStringLiteral("/data/dobravix.data"); }
    QString settingsFile() const
    {
        return home() + QStringLiteral("/.config/Obravix/Dararozuru Obravix.ini");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("OBRAVIX_UNATTENDED"), QStringLiteral("1"));
        return env;
    }
};

QList<dictionary::Entry> entries(int count)
{
    QList<dictionary::Entry> out;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        out.append({QStringLiteral("termo-") + n,
                    QStringLiteral("Termo ") + n,
                    QStringLiteral("Significado do termo %1, longo o bastante para encher "
                                   "páginas do arquivo. ")
                        .arg(i)
                        .repeated(4),
                    {},
                    {},
                    QStringLiteral("tema"),
                    {},
                    {}});
    }
    return out;
}

bool writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool execOn(const QString& file, const QString& sql, const QVariantList& values = {})
{
    Database db;
    return db.open(file) && db.exec(sql, values);
}

QByteArray randomBytes(int size)
{
    QRandomGenerator gen(1234);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = char(gen.bounded(256));
    return out;
}

// Each damage is done to a sound installation whose settings are written.
struct Case
{
    const char* name;
    std::function<bool(const Site&)> damage;
    // Empty: the program starts normally. Otherwise what its one message
    // must say, and the exit is not zero.
    QStringList message;
};

const QString reinstall = QStringLiteral("reinstale o programa");
const QString cannotOpen = QStringLiteral("Não foi possível abrir o banco de dados do dicionário");
const QString notDatabase = QStringLiteral("o arquivo está danificado ou não é um banco de dados");
const QString notFound = QStringLiteral("Motivo: o arquivo não foi encontrado.");
const QString noPath = QStringLiteral("Ocorreu um erro ao tentar obter o path no registro do "
                                      "Windows, por favor reinstale o programa.");

const QList<Case>& cases()
{
    static const QList<Case> table = {
        {"sound installation", [](const Site&) { return true; }, {}},
        {"database missing",
         [](const Site& s) { return QFile::remove(s.database()); },
         {cannotOpen, notFound, reinstall}},
        {"database of 0 bytes",
         [](const Site& s) { return writeBytes(s.database(), {}); },
         {cannotOpen, QStringLiteral("a tabela \"verbetes\" não existe"), reinstall}},
        {"database of random bytes",
         [](const Site& s) { return writeBytes(s.database(), randomBytes(8192)); },
         {cannotOpen, notDatabase, reinstall}},
        {"database is a text file",
         [](const Site& s) {
             return writeBytes(s.database(),
                               QByteArrayLiteral("Dicionário Obravix\r\n").repeated(50));
         },
         {cannotOpen, notDatabase, reinstall}},
        {"database is a folder",
         [](const Site& s) { return QFile::remove(s.database()) && QDir().mkdir(s.database()); },
         {cannotOpen, QStringLiteral("Motivo: há uma pasta no lugar do arquivo."), reinstall}},
        {"database truncated",
         [](const Site& s) {
             QFile f(s.database());
             return f.resize(f.size() / 2);
         },
         {notDatabase}},
        {"database header only",
         [](const Site& s) { return writeBytes(s.database(), readBytes(s.database()).left(100)); },
         {cannotOpen, notDatabase, reinstall}},
        {"table verbetes missing",
         [](const Site& s) { return execOn(s.database(), QStringLiteral("DROP TABLE verbetes")); },
         {cannotOpen, QStringLiteral("a tabela \"verbetes\" não existe"), reinstall}},
        {"table config missing",
         [](const Site& s) { return execOn(s.database(), QStringLiteral("DROP TABLE config")); },
         {cannotOpen, QStringLiteral("a tabela \"config\" não existe"), reinstall}},
        {"column favoritos.significado missing",
         [](const Site& s) {
             return execOn(s.database(),
                           QStringLiteral("ALTER TABLE favoritos DROP COLUMN significado"));
         },
         {cannotOpen, QStringLiteral("a tabela \"favoritos\" não tem a coluna \"significado\""),
          reinstall}},
        {"column verbetes.imagem missing",
         [](const Site& s) {
             return execOn(s.database(), QStringLiteral("ALTER TABLE verbetes DROP COLUMN imagem"));
         },
         {cannotOpen, QStringLiteral("a tabela \"verbetes\" não tem a coluna \"imagem\""),
          reinstall}},
        {"config without rows",
         [](const Site& s) { return execOn(s.database(), QStringLiteral("DELETE FROM config")); },
         {QStringLiteral("a tabela de configuração não tem nenhuma linha"), reinstall}},
        {"config 'abc'",
         [](const Site& s) {
             return execOn(s.database(), QStringLiteral("UPDATE config SET value = 'abc'"));
         },
         {QStringLiteral("a versão dos dados (\"abc\") não é um número inteiro"), reinstall}},
        {"config NULL",
         [](const Site& s) {
             return execOn(s.database(), QStringLiteral("UPDATE config SET value = NULL"));
         },
         {QStringLiteral("a versão dos dados (\"\") não é um número inteiro"), reinstall}},
        {"config 1 MiB",
         [](const Site& s) {
             return execOn(s.database(), QStringLiteral("UPDATE config SET value = ?"),
                           {QString(1 << 20, QLatin1Char('7'))});
         },
         {QStringLiteral("não é um número inteiro"), reinstall}},
        {"settings file of garbage",
         [](const Site& s) { return writeBytes(s.settingsFile(), randomBytes(4096)); },
         {noPath}},
        {"settings file missing",
         [](const Site& s) { return QFile::remove(s.settingsFile()); },
         {noPath}},
        {"path missing",
         [](const Site& s) {
             return writeBytes(s.settingsFile(), QByteArrayLiteral("[General]\ncheckupdate=0\n"));
         },
         {noPath}},
        {"path is a file",
         [](const Site& s) {
             return writeBytes(s.settingsFile(), "[General]\npath=" + s.database().toUtf8() + "\n");
         },
         {cannotOpen, notFound, reinstall}},
        {"path relative, found from the current folder",
         [](const Site& s) {
             return writeBytes(s.settingsFile(), QByteArrayLiteral("[General]\npath=.\n"));
         },
         {}},
        {"path relative, not found",
         [](const Site& s) {
             return writeBytes(s.settingsFile(),
                               QByteArrayLiteral("[General]\npath=outra-pasta\n"));
         },
         {cannotOpen, notFound, reinstall}},
        // The dictionary is read as usual; only a change of the favourites,
        // which needs a journal beside the file, would fail (not for root).
        {"read-only data folder",
         [](const Site& s) {
             return QFile::setPermissions(s.install() + QStringLiteral("/data"),
                                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup);
         },
         {}},
    };
    return table;
}

} // namespace

class TestDamagedInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOrSaysWhy_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }

    void startsOrSaysWhy()
    {
        QFETCH(int, index);
        const Case& c = cases()[index];
        Site site;
        QVERIFY(site.root.isValid());
        for (const char* sub : {"data", "media", "docs", "update"})
            QVERIFY(QDir().mkpath(site.install() + QLatin1Char('/') + QLatin1String(sub)));
        QVERIFY(QDir().mkpath(site.home()));
        QVERIFY(dictionary::create(site.database(), entries(300), 3));
        QProcess tool;
        tool.setProcessEnvironment(site.environment());
        tool.start(QStringLiteral(SETTINGS_TOOL), {QStringLiteral("--install"), site.install()});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(QFile::exists(site.settingsFile()));
        QVERIFY(c.damage(site));

        QProcess program;
        program.setProcessEnvironment(site.environment());
        program.setWorkingDirectory(site.install());
        program.start(QStringLiteral(PROGRAM), {});
        // A bound on a hang, not a measure of speed: a sound start takes
        // well under a second.
        const bool ended = program.waitForFinished(60000);
        if (!ended) program.kill();
        QVERIFY2(ended, "the program did not end on its own");
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        const QString said = QStringLiteral("stdout:\n%1\nstderr:\n%2").arg(out, err);
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(said));
        QStringList boxes;
        static const QRegularExpression box(QStringLiteral(R"(^\[(\w+)\] .*?\n\[/\1\]$)"),
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::DotMatchesEverythingOption);
        for (const QRegularExpressionMatch& m : box.globalMatch(err))
            boxes.append(m.captured(0));
        if (c.message.isEmpty()) {
            QVERIFY2(program.exitCode() == 0, qPrintable(said));
            QVERIFY2(out.contains(QStringLiteral("janela principal exibida")), qPrintable(said));
            QVERIFY2(boxes.isEmpty(), qPrintable(said));
            return;
        }
        QVERIFY2(program.exitCode() != 0, qPrintable(said));
        QVERIFY2(!out.contains(QStringLiteral("janela principal exibida")), qPrintable(said));
        QVERIFY2(boxes.size() == 1, qPrintable(said));
        QVERIFY2(boxes[0].startsWith(QStringLiteral("[mensagem] Erro\n")), qPrintable(said));
        for (const QString& part : c.message)
            QVERIFY2(boxes[0].contains(part),
                     qPrintable(QStringLiteral("missing \"%1\" in\n%2").arg(part, said)));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TestDamagedInstall t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_damagedinstall.moc"
