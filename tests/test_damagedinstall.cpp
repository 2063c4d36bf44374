// The real program started on damaged installations: each one must either
// start normally or end with a clear Portuguese message and a non-zero exit,
// never crash, hang or start on a broken state.
#include "data/database.h"
#include "dictionarybuilder/dictionary.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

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

// An installation as the installer lays it out, its settings written by the
// installer's own settings tool: on Linux into a home of its own, on Windows
// into the test's own registry key (the program inherits its name).
struct Site
{
    ~Site()
    {
        // Writable again, so the folder can go.
        QFile::setPermissions(install() + QStringLiteral("/data"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SettingsStore::removeKey();
    }
    QTemporaryDir root;
    QString install() const { return root.filePath(QStringLiteral("instalacao")); }
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString database() const { return install() + QStringLiteral("/data/dobravix.data"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("OBRAVIX_UNATTENDED"), QStringLiteral("1"));
        return env;
    }

#ifdef Q_OS_WIN
    bool settingsExist() const
    {
        return SettingsStore().openRead();
    }
    bool removeSettings() const
    {
        return SettingsStore::removeKey();
    }
    QString setting(const char* name) const
    {
        SettingsStore store;
        return store.openRead() ? store.readText(QLatin1String(name)) : QString();
    }
    // Only these values, as texts.
    bool replaceSettings(const QList<std::pair<const char*, QString>>& values) const
    {
        SettingsStore store;
        if (!SettingsStore::removeKey() || !store.openWrite()) return false;
        for (const auto& [name, value] : values)
            store.writeText(QLatin1String(name), value);
        return true;
    }
    // Values of types the program never writes: the path as bytes, the
    // booleans as texts, a colour as a list.
    bool garbleSettings() const
    {
        if (!SettingsStore::removeKey()) return false;
        HKEY key = nullptr;
        const std::wstring name = SettingsStore::registryKey().toStdWString();
        if (RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return false;
        const QByteArray bytes = randomBytes(4096);
        const wchar_t yes[] = L"sim";
        const wchar_t list[] = L"azul\0verde\0";
        const bool written =
            RegSetValueExW(key, L"path", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                           DWORD(bytes.size())) == ERROR_SUCCESS &&
            RegSetValueExW(key, L"checkupdate", 0, REG_SZ, reinterpret_cast<const BYTE*>(yes),
                           sizeof yes) == ERROR_SUCCESS &&
            RegSetValueExW(key, L"color1", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list),
                           sizeof list) == ERROR_SUCCESS;
        RegCloseKey(key);
        return written;
    }
#else
    QString settingsFile() const
    {
        return home() + QStringLiteral("/.config/Obravix/Dararozuru Obravix.ini");
    }
    bool settingsExist() const
    {
        return QFile::exists(settingsFile());
    }
    bool removeSettings() const
    {
        return QFile::remove(settingsFile()) || !QFile::exists(settingsFile());
    }
    QString setting(const char* name) const
    {
        return QSettings(settingsFile(), QSettings::IniFormat)
            .value(QLatin1String(name))
            .toString();
    }
    bool replaceSettings(const QList<std::pair<const char*, QString>>& values) const
    {
        QDir().mkpath(QFileInfo(settingsFile()).path());
        QByteArray ini = "[General]\n";
        for (const auto& [name, value] : values)
            ini += QByteArray(name) + '=' + value.toUtf8() + '\n';
        return writeBytes(settingsFile(), ini);
    }
    bool garbleSettings() const
    {
        return writeBytes(settingsFile(), randomBytes(4096));
    }
#endif
};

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

const QList<Case>& cases(){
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
        {"settings of garbage",
         [](const Site& s) { return s.garbleSettings(); },
#ifdef Q_OS_WIN
         // The path of bytes reads as some text, a folder that is not there.
         {reinstall}},
#else
         {noPath}},
#endif
        {"settings missing", [](const Site& s) { return s.removeSettings(); }, {noPath}},
        {"path missing",
         [](const Site& s) {
             return s.replaceSettings({{"checkupdate", QStringLiteral("0")}});
         },
         {noPath}},
        {"path is a file",
         [](const Site& s) {
             return s.replaceSettings({{"path", s.database()}});
         },
         {cannotOpen, notFound, reinstall}},
        {"path relative, found from the current folder",
         [](const Site& s) {
             return s.replaceSettings({{"path", QStringLiteral(".")}});
         },
         {}},
        {"path relative, not found",
         [](const Site& s) {
             return s.replaceSettings({{"path", QStringLiteral("outra-pasta")}});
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
} // namespace

// What one start of the program said and how it ended.
struct Run
{
    bool ended = false;
    bool crashed = false;
    int exitCode = -1;
    QString out;
    QStringList boxes; // each box written to standard error, from its first line to its last
    QString said;      // both outputs, for failure messages
};

Run startProgram(const QString& program, const Site& site, const QString& folder)
{
    QProcess process;
    process.setProcessEnvironment(site.environment());
    process.setWorkingDirectory(folder);
    process.start(program, {});
    Run run;
    // A bound on a hang, not a measure of speed: a sound start takes well
    // under a second.
    run.ended = process.waitForFinished(60000);
    if (!run.ended) process.kill();
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    // Text, whose lines end in CR LF on Windows.
    const auto text = [](const QByteArray& bytes) {
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    run.out = text(process.readAllStandardOutput());
    const QString err = text(process.readAllStandardError());
    run.said = QStringLiteral("stdout:\n%1\nstderr:\n%2").arg(run.out, err);
    static const QRegularExpression box(QStringLiteral(R"(^\[(\w+)\] .*?\n\[/\1\]$)"),
                                        QRegularExpression::MultilineOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch& m : box.globalMatch(err))
        run.boxes.append(m.captured(0));
    return run;
}

bool makeInstallation(const Site& site)
{
    for (const char* sub : {"data", "media", "docs", "update"})
        if (!QDir().mkpath(site.install() + QLatin1Char('/') + QLatin1String(sub))) return false;
    return QDir().mkpath(site.home()) && dictionary::create(site.database(), entries(300), 3);
}

} // namespace

class TestDamagedInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useTestSettingsLocation(); }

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
        QVERIFY(makeInstallation(site));
        QProcess tool;
        tool.setProcessEnvironment(site.environment());
        tool.start(QStringLiteral(SETTINGS_TOOL), {QStringLiteral("--install"), site.install()});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(site.settingsExist());
        QVERIFY(c.damage(site));

        const Run run = startProgram(QStringLiteral(PROGRAM), site, site.install());
        QVERIFY2(run.ended, "the program did not end on its own");
        QVERIFY2(!run.crashed, qPrintable(run.said));
        if (c.message.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.said));
            QVERIFY2(run.out.contains(QStringLiteral("janela principal exibida")),
                     qPrintable(run.said));
            QVERIFY2(run.boxes.isEmpty(), qPrintable(run.said));
            return;
        }
        QVERIFY2(run.exitCode != 0, qPrintable(run.said));
        QVERIFY2(!run.out.contains(QStringLiteral("janela principal exibida")),
                 qPrintable(run.said));
        QVERIFY2(run.boxes.size() == 1, qPrintable(run.said));
        QVERIFY2(run.boxes[0].startsWith(QStringLiteral("[mensagem] Erro\n")),
                 qPrintable(run.said));
        for (const QString& part : c.message)
            QVERIFY2(run.boxes[0].contains(part),
                     qPrintable(QStringLiteral("missing \"%1\" in\n%2").arg(part, run.said)));
    }

    // The program unpacked with its installation beside it (the Windows zip)
    // and started from elsewhere: with no installation in its settings yet it
    // takes the one beside it, writing the settings as the installer would
    // and keeping the user's own choices.
    void startsOnTheInstallationBesideIt_data()
    {
        QTest::addColumn<bool>("earlierSettings");
        QTest::newRow("no settings") << false;
        QTest::newRow("settings naming a folder that is gone") << true;
    }

    void startsOnTheInstallationBesideIt()
    {
        QFETCH(bool, earlierSettings);
        Site site;
        QVERIFY(site.root.isValid());
        QVERIFY(makeInstallation(site));
        const QString program =
            site.install() + QLatin1Char('/') + QFileInfo(QStringLiteral(PROGRAM)).fileName();
        QVERIFY(QFile::copy(QStringLiteral(PROGRAM), program));
        if (earlierSettings)
            QVERIFY(site.replaceSettings({{"path", site.root.filePath(QStringLiteral("antiga"))},
                                          {"color1", QStringLiteral("$001050CA")}}));
        else
            QVERIFY(site.removeSettings());

        const Run run = startProgram(program, site, site.home());
        QVERIFY2(run.ended, "the program did not end on its own");
        QVERIFY2(!run.crashed && run.exitCode == 0, qPrintable(run.said));
        QVERIFY2(run.out.contains(QStringLiteral("janela principal exibida")),
                 qPrintable(run.said));
        QVERIFY2(run.boxes.isEmpty(), qPrintable(run.said));

        QCOMPARE(site.setting("path"), QDir::toNativeSeparators(site.install()));
        QCOMPARE(site.setting("color1"),
                 earlierSettings ? QStringLiteral("$001050CA") : QStringLiteral("$00CECECE"));
        QCOMPARE(site.setting("checkupdate"), QStringLiteral("0"));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TestDamagedInstall t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_damagedinstall.moc"
