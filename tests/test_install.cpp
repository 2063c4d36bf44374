// The installation as cmake --install lays it out, started the way the
// desktop's menu starts it: the installed launcher, a home of its own.
#include "data/favoritesbackup.h"
#include "launcher/userinstall.h"
#include "schema/schema.h"
#include "support/program.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString appId = QStringLiteral("br.com.obravix.dicionario");
const QString database = QStringLiteral("data/dobravix.data");
// Far beyond what a start takes; a program stuck on a box must not hang the suite.
constexpr int processBound = 120000;

struct Finished
{
    bool ended = false;
    int exitCode = -1;
    QString output;
};

Finished run(const QString& program, const QStringList& args,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Finished out;
    out.ended = process.waitForFinished(processBound);
    if (!out.ended) {
        process.kill();
        process.waitForFinished();
    }
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    out.output = QString::fromLocal8Bit(process.readAll());
    return out;
}

// Every file under a folder with a digest of its bytes, to see that nothing
// in the installed data changed.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray digest = "dir";
        QFile file(path);
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        out.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return out;
}

QStringList favoriteSlugs(const QString& file)
{
    QStringList out;
    for (const dictionary::Favorite& f : dictionary::favorites(file))
        out.append(f.slug);
    return out;
}

// An installation under a prefix of its own, and users who start it.
struct Installed
{
    QTemporaryDir root;
    QString prefix() const { return root.filePath(QStringLiteral("usr")); }
    QString data() const { return prefix() + QStringLiteral("/share/obravix"); }
    QString launcher() const { return prefix() + QStringLiteral("/bin/obravix"); }

    bool install() const
    {
        const Finished done = run(QStringLiteral(CMAKE_COMMAND),
                                  {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                   QStringLiteral("--prefix"), prefix()});
        if (!done.ended || done.exitCode != 0) qWarning().noquote() << done.output;
        return done.ended && done.exitCode == 0;
    }
};

struct User
{
    QTemporaryDir home;
    // Empty: XDG_DATA_HOME unset, the default ~/.local/share holds the copy.
    QString dataHome;

    QString config() const { return home.filePath(QStringLiteral(".config")); }
    QString folder() const
    {
        return (dataHome.isEmpty() ? home.filePath(QStringLiteral(".local/share")) : dataHome) +
               QStringLiteral("/obravix");
    }
    QString settingsFile() const
    {
        return config() + QStringLiteral("/Obravix/Dararozuru Obravix.ini");
    }
    QVariant setting(const QString& name) const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(name);
    }
    void setSetting(const QString& name, const QVariant& value) const
    {
        QSettings(settingsFile(), QSettings::IniFormat).setValue(name, value);
    }

    // Starts the installed launcher as the menu would, offscreen; the program
    // saves a picture of the screen once its main window is up, and ends.
    // Without a picture to save it runs unattended: no pauses, every box
    // written out, and it ends as soon as the main window shows.
    Finished start(const Installed& installed, const QString& shot = QString()) const
    {
        return run(installed.launcher(), {}, environment(shot));
    }

    QProcessEnvironment environment(const QString& shot) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        if (dataHome.isEmpty())
            env.remove(QStringLiteral("XDG_DATA_HOME"));
        else
            env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=" SCREEN_JSON));
        if (shot.isEmpty())
            env.insert(QStringLiteral("OBRAVIX_UNATTENDED"), QStringLiteral("1"));
        else
            env.insert(QStringLiteral("OBRAVIX_SCREENSHOT"), shot);
        return env;
    }

    // The program in this process, on what the launcher left: its settings
    // and its folder as the current one.
    void enter() const
    {
        qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
        QDir::setCurrent(folder());
    }
};

// The main window was on screen: the picture holds more than one colour.
bool showsSomething(const QString& shot)
{
    const QImage image(shot);
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// An unattended start reached the main window without a box on the way (an
// unattended box of any kind ends in its own line "[/kind]").
bool startedClean(const Finished& done)
{
    static const QRegularExpression boxEnd(QStringLiteral(R"(^\[/\w+\]$)"),
                                           QRegularExpression::MultilineOption);
    return done.ended && done.exitCode == 0 &&
           done.output.contains(QLatin1String("janela principal exibida")) &&
           !boxEnd.match(done.output).hasMatch();
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    Installed installed;
    QMap<QString, QByteArray> installedFiles;
    QString previousFolder;

private Q_SLOTS:
    void initTestCase()
    {
        previousFolder = QDir::currentPath();
        QVERIFY(installed.root.isValid());
        QVERIFY(installed.install());
        installedFiles = snapshot(installed.data());
    }

    void cleanup() { QDir::setCurrent(previousFolder); }

    void layout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("launcher") << "bin/obravix" << true;
        QTest::newRow("program") << "libexec/obravix/obravix" << true;
        QTest::newRow("database") << "share/obravix/data/dobravix.data" << false;
        QTest::newRow("no-picture image") << "share/obravix/media/sem-imagem" << false;
        QTest::newRow("manual") << "share/obravix/docs/manual.pdf" << false;
        QTest::newRow("desktop entry") << "share/applications/" + appId + ".desktop" << false;
        QTest::newRow("metainfo") << "share/metainfo/" + appId + ".metainfo.xml" << false;
        QTest::newRow("icon") << "share/icons/hicolor/scalable/apps/" + appId + ".svg" << false;
    }

    void layout()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(installed.prefix() + QLatin1Char('/') + path);
        QVERIFY2(file.isFile(), qPrintable(file.filePath()));
        QCOMPARE(file.isExecutable(), executable);
        QVERIFY(QFileInfo(installed.data() + QStringLiteral("/update")).isDir());
        // Nothing of a developer's own runs is shipped.
        QCOMPARE(favoriteSlugs(installed.data() + QLatin1Char('/') + database), QStringList());
    }

    void iconSizes_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            QTest::addRow("%d", size) << size;
    }

    void iconSizes()
    {
        QFETCH(int, size);
        const QImage icon(QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png")
                              .arg(installed.prefix())
                              .arg(size)
                              .arg(appId));
        QCOMPARE(icon.size(), QSize(size, size));
        // Drawn, not blank: the centre lies on the logo.
        QVERIFY(qAlpha(icon.pixel(size / 2, size / 2)) > 0);
    }

    void desktopFilesValidate_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList()
                                       << "share/applications/" + appId + ".desktop";
        QTest::newRow("metainfo") << "appstreamcli"
                                  << QStringList{QStringLiteral("validate"),
                                                 QStringLiteral("--no-net")}
                                  << "share/metainfo/" + appId + ".metainfo.xml";
    }

    void desktopFilesValidate()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        const Finished done = run(validator, args << installed.prefix() + QLatin1Char('/') + file);
        QVERIFY2(done.ended && done.exitCode == 0, qPrintable(done.output));
        if (validator == QLatin1String("desktop-file-validate"))
            QVERIFY2(done.output.isEmpty(), qPrintable(done.output)); // not even a hint
    }

    void desktopEntryStartsTheLauncher()
    {
        QSettings entry(installed.prefix() + "/share/applications/" + appId + ".desktop",
                        QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("obravix"));
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), appId);
        QVERIFY(QFileInfo(installed.prefix() + QStringLiteral("/bin/obravix")).isExecutable());
    }

    void firstStartMakesTheUserCopy_data()
    {
        QTest::addColumn<bool>("dataHomeSet");
        QTest::newRow("XDG_DATA_HOME set") << true;
        QTest::newRow("XDG_DATA_HOME unset") << false;
    }

    void firstStartMakesTheUserCopy()
    {
        QFETCH(bool, dataHomeSet);
        User user;
        if (dataHomeSet) user.dataHome = user.home.filePath(QStringLiteral("elsewhere"));
        const QString shot = user.home.filePath(QStringLiteral("shot.png"));
        const Finished done = user.start(installed, shot);
        QVERIFY2(done.ended && done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(showsSomething(shot), qPrintable(done.output));

        const QString folder = user.folder();
        const QFileInfo copy(folder + QLatin1Char('/') + database);
        QVERIFY(copy.isFile() && !copy.isSymLink() && copy.isWritable());
        QCOMPARE(userinstall::dataVersion(copy.filePath()),
                 userinstall::dataVersion(installed.data() + QLatin1Char('/') + database));
        QVERIFY(QFileInfo(folder + QStringLiteral("/update")).isDir());
        for (const QString& shared : {QStringLiteral("media"), QStringLiteral("docs")}) {
            const QFileInfo link(folder + QLatin1Char('/') + shared);
            QVERIFY2(link.isSymLink(), qPrintable(shared));
            QCOMPARE(link.symLinkTarget(), installed.data() + QLatin1Char('/') + shared);
        }
        QVERIFY(QFileInfo(folder + QStringLiteral("/docs/manual.pdf")).isFile());

        // The settings as the installer writes them.
        QCOMPARE(user.setting(QStringLiteral("path")).toString(), folder);
        QCOMPARE(user.setting(QStringLiteral("checkupdate")).toString(), QStringLiteral("0"));
        QCOMPARE(user.setting(QStringLiteral("color1")).toString(), QStringLiteral("$00CECECE"));
        QCOMPARE(snapshot(installed.data()), installedFiles);
    }

    void favouriteLandsInTheUserCopy()
    {
        User user;
        const Finished first = user.start(installed);
        QVERIFY2(startedClean(first), qPrintable(first.output));

        const QString mine = user.folder() + QLatin1Char('/') + database;
        const QString shared = installed.data() + QLatin1Char('/') + database;
        {
            user.enter();
            ProgramFixture p(ProgramFixture::Installing::None);
            QVERIFY(p.launch());
            // The main window on the installed data: every entry of it listed.
            QCOMPARE(p.rowsShown("DBGrid1").size(), p.dm->SQLQuery1->recordCount());
            QVERIFY(p.dm->SQLQuery1->locate(QStringLiteral("slug"), QStringLiteral("andaime")));
            p.click("SpeedButton34");
            QCOMPARE(p.shownFavorites(), QStringList{QStringLiteral("Andaime")});
            // Downloads and the backup go to the user's update folder.
            QCOMPARE(p.startup->manifestPath(),
                     user.folder() + QStringLiteral("/update/update.xml"));
        }
        QCOMPARE(favoriteSlugs(mine), QStringList{QStringLiteral("andaime")});
        QCOMPARE(favoriteSlugs(shared), QStringList());
        QCOMPARE(snapshot(installed.data()), installedFiles);

        // The next start keeps the copy and the user's own choices; the path
        // is written again.
        user.setSetting(QStringLiteral("color1"), QStringLiteral("clSilver"));
        user.setSetting(QStringLiteral("path"), QStringLiteral("/nowhere"));
        const Finished again = user.start(installed);
        QVERIFY2(startedClean(again), qPrintable(again.output));
        QCOMPARE(favoriteSlugs(mine), QStringList{QStringLiteral("andaime")});
        QCOMPARE(user.setting(QStringLiteral("color1")).toString(), QStringLiteral("clSilver"));
        QCOMPARE(user.setting(QStringLiteral("path")).toString(), user.folder());
    }

    // The launcher hands over to the program in the user's folder, with the
    // arguments it was given, and ends as the program ends: a stand-in program
    // tells where it was started.
    void launcherStartsTheProgramInTheUserFolder()
    {
        Installed probed;
        QVERIFY(probed.install());
        User user;
        const QString told = user.home.filePath(QStringLiteral("told"));
        const QString program = probed.prefix() + QStringLiteral("/libexec/obravix/obravix");
        QFile::remove(program);
        {
            QFile probe(program);
            QVERIFY(probe.open(QIODevice::WriteOnly));
            probe.write("#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$@\"; } > '" +
                        QFile::encodeName(told) + "'\nexit 7\n");
        }
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const Finished done =
            run(probed.launcher(), {QStringLiteral("um"), QStringLiteral("dois três")},
                user.environment(QString()));
        QVERIFY2(done.ended, qPrintable(done.output));
        QCOMPARE(done.exitCode, 7);
        QFile file(told);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')),
                 (QStringList{QDir(user.folder()).canonicalPath(), QStringLiteral("um"),
                              QStringLiteral("dois três"), QString()}));
    }

    // The user's folder against installed data that changed under it, in
    // this process: an installation that moved, a folder of the user's own,
    // newer or older data, a backup not yet restored, no data at all.
    void userFolderFollowsTheInstalledData_data()
    {
        QTest::addColumn<int>("installedVersion"); // 0: no installed database
        QTest::addColumn<int>("userVersion");      // 0: no copy yet
        QTest::addColumn<QString>("mediaBefore");  // "", "link elsewhere" or "folder"
        QTest::addColumn<QByteArray>("pendingBackup");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("upgraded");
        QTest::addColumn<int>("versionAfter");
        QTest::addColumn<QStringList>("backupAfter");
        const QByteArray pending = favoritesbackup::line({"Laje", "laje", "Placa."});
        QTest::newRow("first start")
            << 2 << 0 << "" << QByteArray() << true << false << 2 << QStringList();
        QTest::newRow("installation moved")
            << 2 << 2 << "link elsewhere" << QByteArray() << true << false << 2 << QStringList();
        QTest::newRow("user's own media folder")
            << 2 << 2 << "folder" << QByteArray() << true << false << 2 << QStringList();
        QTest::newRow("newer installed data")
            << 3 << 2 << "" << QByteArray() << true << true << 3 << QStringList{"viga"};
        QTest::newRow("newer data, backup not yet restored")
            << 3 << 2 << "" << pending << true << true << 3 << QStringList{"laje", "viga"};
        QTest::newRow("older installed data")
            << 1 << 2 << "" << QByteArray() << true << false << 2 << QStringList();
        QTest::newRow("no installed data")
            << 0 << 0 << "" << QByteArray() << false << false << -1 << QStringList();
    }

    void userFolderFollowsTheInstalledData()
    {
        QFETCH(int, installedVersion);
        QFETCH(int, userVersion);
        QFETCH(QString, mediaBefore);
        QFETCH(QByteArray, pendingBackup);
        QFETCH(bool, ok);
        QFETCH(bool, upgraded);
        QFETCH(int, versionAfter);
        QFETCH(QStringList, backupAfter);

        QTemporaryDir root;
        const QDir dir(root.path());
        const QString shared = root.filePath(QStringLiteral("share"));
        const QString user = root.filePath(QStringLiteral("user"));
        for (const char* sub : {"share/data", "share/media", "share/docs", "share/update",
                                "user/data", "user/update", "elsewhere/media"})
            QVERIFY(dir.mkpath(QString::fromLatin1(sub)));
        const QList<dictionary::Entry> entries{
            {"viga", "Viga", "Peça estrutural.", "", "", "", "", ""}};
        if (installedVersion > 0)
            QVERIFY(dictionary::create(shared + QLatin1Char('/') + database, entries,
                                       installedVersion));
        if (userVersion > 0)
            QVERIFY(dictionary::create(user + QLatin1Char('/') + database, entries, userVersion,
                                       {{"Viga", "viga", "Peça estrutural."}}));
        if (mediaBefore == QLatin1String("link elsewhere"))
            QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere/media")),
                                user + QStringLiteral("/media")));
        if (mediaBefore == QLatin1String("folder"))
            QVERIFY(dir.mkpath(QStringLiteral("user/media")));
        const QString backup = user + QStringLiteral("/update/backup.sql");
        if (!pendingBackup.isEmpty()) {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pendingBackup);
        }

        const userinstall::Outcome outcome = userinstall::prepare(shared, user);
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(outcome.upgraded, upgraded);
        QCOMPARE(userinstall::dataVersion(user + QLatin1Char('/') + database), versionAfter);
        if (!ok) {
            QVERIFY2(outcome.error.contains(shared), qPrintable(outcome.error));
            return;
        }
        const QFileInfo media(user + QStringLiteral("/media"));
        if (mediaBefore == QLatin1String("folder")) {
            QVERIFY(media.isDir() && !media.isSymLink());
        } else {
            QVERIFY(media.isSymLink());
            QCOMPARE(media.symLinkTarget(), shared + QStringLiteral("/media"));
        }
        QStringList saved;
        QFile file(backup);
        if (file.open(QIODevice::ReadOnly))
            for (const favoritesbackup::Favorite& f :
                 favoritesbackup::parse(file.readAll()).favorites)
                saved.append(f.slug);
        QCOMPARE(saved, backupAfter);
    }

    // A new package brings newer data: the user's copy is replaced and the
    // favourites come back through the backup the program restores.
    void newerInstalledDataKeepsTheFavourites()
    {
        Installed upgraded;
        QVERIFY(upgraded.install());
        User user;
        const Finished first = user.start(upgraded);
        QVERIFY2(startedClean(first), qPrintable(first.output));
        const QString mine = user.folder() + QLatin1Char('/') + database;
        {
            Database db;
            QVERIFY(db.open(mine));
            QVERIFY(db.exec(schema::insertFavorite(),
                            {QStringLiteral("Andaime"), QStringLiteral("andaime"),
                             QStringLiteral("Estrutura provisória.")}));
        }
        const QString shared = upgraded.data() + QLatin1Char('/') + database;
        const int version = userinstall::dataVersion(shared);
        QVERIFY(version >= 1);
        QVERIFY(dictionary::create(shared, sampleEntries(), version + 1));

        const Finished done = user.start(upgraded);
        QVERIFY2(startedClean(done), qPrintable(done.output));
        QCOMPARE(userinstall::dataVersion(mine), version + 1);
        QCOMPARE(favoriteSlugs(mine), QStringList{QStringLiteral("andaime")});
        QVERIFY(!QFileInfo::exists(user.folder() + QStringLiteral("/update/backup.sql")));
        QCOMPARE(favoriteSlugs(shared), QStringList());
    }
};

QTEST_MAIN(TestInstall)
#include "test_install.moc"
