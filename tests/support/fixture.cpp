/*
 * Sets up a disposable installation for tests. The constructor points settings at a test location,
 * creates the temporary folder's subfolders and enters that folder. The destructor returns to the
 * folder that was current before. The other methods fill the folder with a database, pictures,
 * files and settings, all by paths inside it.
 */
#include "fixture.h"

#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <cstdlib>

// previousFolder is read in the initialiser list, before the body changes the current folder.
Installation::Installation() : previousFolder(QDir::currentPath())
{
    useTestSettingsLocation();
    for (const char* sub : {"data", "media", "docs", "update"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    QDir::setCurrent(dir.path());
}

Installation::~Installation()
{
    // The body runs before the QTemporaryDir member is destroyed, so the process has left the
    // folder by the time it is removed.
    QDir::setCurrent(previousFolder);
}

QString Installation::databaseFile() const
{
    return dir.filePath(QStringLiteral("data/dobravix.data"));
}

bool Installation::createDatabase(const QList<dictionary::Entry>& entries, int version,
                                  const QList<dictionary::Favorite>& favorites)
{
    return dictionary::create(databaseFile(), entries, version, favorites);
}

void Installation::addPicture(const QString& stem, const char* format, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    // The stem has no extension, so the format argument, not a suffix, decides how the image is
    // encoded.
    image.save(dir.filePath(QStringLiteral("media/") + stem), format);
}

void Installation::writeFile(const QString& relative, const QByteArray& bytes)
{
    QFile f(dir.filePath(relative));
    // Parent folders of a nested path such as "docs/a/b.txt" are made first, since QFile does not
    // create them.
    QDir().mkpath(QFileInfo(f).path());
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

void Installation::writeSettings(const Settings& s)
{
    // Earlier settings are removed first, so keys from a previous call never survive beside these.
    removeSettings();
    SettingsStore store;
    store.openWrite();
    // "path" names this temporary folder, so a start-up that reads these settings finds this
    // installation.
    store.writeText(QStringLiteral("path"), dir.path());
    store.writeBool(QStringLiteral("checkupdate"), s.checkupdate);
    store.writeBool(QStringLiteral("infupdate"), s.infupdate);
    store.writeText(QStringLiteral("color1"), s.color1);
    store.writeText(QStringLiteral("color2"), s.color2);
}

void Installation::removeSettings()
{
    SettingsStore::removeKey();
}

void useTestSettingsLocation()
{
    // Test mode makes QStandardPaths return test-only locations instead of the user's.
    QStandardPaths::setTestModeEnabled(true);
#ifdef Q_OS_WIN
    // The registry knows no test mode. CTest names a key for each test and
    // removes it afterwards; run by hand, the test takes a key of its own,
    // which its children inherit, and removes it when it ends.
    if (qEnvironmentVariableIsEmpty("OBRAVIX_SETTINGS_KEY")) {
        const QString key = QStringLiteral("SOFTWARE\\Obravix tests\\%1-%2")
                                .arg(QCoreApplication::applicationName())
                                .arg(QCoreApplication::applicationPid());
        qputenv("OBRAVIX_SETTINGS_KEY", key.toUtf8());
        std::atexit([] { SettingsStore::removeKey(); });
    }
    // Whether the key came from CTest or was made above, a key outside the tests' folder stops the
    // process before anything writes to it.
    if (!SettingsStore::registryKey().startsWith(QStringLiteral("SOFTWARE\\Obravix tests\\"),
                                                 Qt::CaseInsensitive))
        qFatal("OBRAVIX_SETTINGS_KEY must name a key under SOFTWARE\\Obravix tests");
#endif
}

QList<dictionary::Entry> sampleEntries()
{
    using E = dictionary::Entry;
    return {
        E{"andaime", "Andaime", "Estrutura provisória que sustenta operários e materiais.",
          "Bailéu, Palanque", "Scaffold", "seguranca-do-trabalho", "andaime.jpg", "Equipe Obravix"},
        E{"argamassa", "Argamassa", "Mistura de cimento, areia e água; a argamassa une tijolos.",
          "", "Mortar", "concreto", "", ""},
        E{"betoneira", "Betoneira", "Máquina que mistura concreto num tambor giratório.", "",
          "Concrete mixer", "maquinas-da-construcao-civil", "betoneira.png", "   "},
        E{"caixa-dagua", "Caixa d'água", "Reservatório que guarda a água de um edifício.",
          "Reservatório", "Water tank", "instalacoes-hidraulicas", "reservatorio.png",
          "Equipe Obravix"},
        E{"cupula", "Cúpula", "Cobertura em forma de meia esfera.", "Domo", "",
          "arquitetura-eclesiastica", "", ""},
        E{"degrau", "Degrau", "Cada plano de uma escada onde se pisa.", "", "Step", "escadas ", "",
          ""},
        E{"telha", "Telha", "Peça que cobre o telhado.", "", "Roof tile", "telhado", "", ""},
        E{"viga", "Viga", "Peça estrutural horizontal que apoia lajes.", "Trave", "Beam",
          "concreto", "viga.jpg", "Equipe Obravix"},
    };
}
