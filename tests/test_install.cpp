// The installation as cmake --install lays it out, started the way the
// desktop's menu starts it: the installed launcher, a home of its own.
#include "data/favoritesbackup.h"
#include "dialogs/feedbackdialog.h"
#include "launcher/userinstall.h"
#include "schema/schema.h"
#include "settings/settings.h"
#include "support/program.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// The identifier gives the desktop entry, metainfo and icon files their names.
const QString appId = QStringLiteral("br.com.obravix.dicionario");
// The database's path relative to both the installed data folder and the user's folder.
const QString database = QStringLiteral("data/dobravix.data");
// Far beyond what a start takes; a program stuck on a box must not hang the suite.
constexpr int processBound = 120000;

// The outcome of a child process: ended is false when it ran past the bound or never started, and
// exitCode is -1 unless it exited normally.
struct Finished
{
    bool ended = false;
    int exitCode = -1;
    QString output;
};

// Runs a program to its end with the given environment and returns its outcome.
Finished run(const QString& program, const QStringList& args,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Merged channels put standard output and standard error in one text, so a check can find a
    // line from either.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Finished out;
    out.ended = process.waitForFinished(processBound);
    // A process still running at the bound is killed and reaped, so a stuck program cannot outlive
    // the test.
    if (!out.ended) {
        process.kill();
        process.waitForFinished();
    }
    // A crash or kill reads as -1, so it never passes for a zero exit.
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    out.output = QString::fromLocal8Bit(process.readAll());
    return out;
}

// Every file under a folder with a digest of its bytes, to see that nothing
// in the installed data changed.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // Keys are paths relative to the folder; folders are recorded as "dir", so an added or removed
    // folder also changes the map.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray digest = "dir";
        QFile file(path);
        // Files are compared by their SHA-256 digest.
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

// The keys of a desktop entry's main group, as written.
QMap<QString, QString> desktopEntry(const QString& fileName)
{
    // Each line is split at its first '=', so values may themselves contain '='; group headers,
    // blank lines and lines starting with '=' add nothing.
    QMap<QString, QString> out;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) out.insert(line.left(equals), line.mid(equals + 1));
    }
    return out;
}

// An installation under a prefix of its own, and users who start it.
struct Installed
{
    // Removing the temporary root removes the whole installation when the Installed object goes.
    QTemporaryDir root;
    QString prefix() const { return root.filePath(QStringLiteral("usr")); }
    QString data() const { return prefix() + QStringLiteral("/share/obravix"); }
    QString launcher() const { return prefix() + QStringLiteral("/bin/obravix"); }

    // Runs cmake --install for the build folder into this prefix; the installer's output is
    // printed only when it fails.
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
    // A home folder of its own, so no start reads or changes the real user's files.
    QTemporaryDir home;
    // Empty: XDG_DATA_HOME unset, the default ~/.local/share holds the copy.
    QString dataHome;

    QString config() const { return home.filePath(QStringLiteral(".config")); }
    // For example, with dataHome empty the folder is <home>/.local/share/obravix; with it set,
    // <dataHome>/obravix.
    QString folder() const
    {
        return (dataHome.isEmpty() ? home.filePath(QStringLiteral(".local/share")) : dataHome) +
               QStringLiteral("/obravix");
    }
    // The settings file under the user's config folder, read and written here in INI format.
    QString settingsFile() const
    {
        return config() + QStringLiteral("/Obravix/Dararozuru Obravix.ini");
    }
    QVariant setting(const QString& name) const
    {
        // Reads the settings file directly, as the program left it, without starting anything.
        return QSettings(settingsFile(), QSettings::IniFormat).value(name);
    }
    void setSetting(const QString& name, const QVariant& value) const
    {
        // The temporary QSettings writes its change when destroyed, so it is on disk before the
        // next start.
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

    // Points HOME, the XDG config and runtime folders, and the data home at this user's temporary
    // folders, so every start stays inside them.
    QProcessEnvironment environment(const QString& shot) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        // The variable is removed, not emptied, so the launcher falls back to ~/.local/share under
        // this home.
        if (dataHome.isEmpty())
            env.remove(QStringLiteral("XDG_DATA_HOME"));
        else
            env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        // The offscreen platform with the screen description in SCREEN_JSON lets the program show
        // its window with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=" SCREEN_JSON));
        // Exactly one of the two modes is chosen: a picture to save, or the unattended run.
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
        // Later QSettings in this process read the settings the launcher wrote; cleanup() restores
        // the working folder after each test.
        qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
        QDir::setCurrent(folder());
    }
};

// The main window was on screen: the picture holds more than one colour.
bool showsSomething(const QString& shot)
{
    // A null image (no picture saved, or one that cannot be read) counts as nothing shown.
    const QImage image(shot);
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    // Samples every seventh pixel in each direction; one pixel differing from the top-left corner
    // is enough.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// An unattended start reached the main window without a box on the way (an
// unattended box of any kind ends in its own line "[/kind]").
bool startedClean(const Finished& done)
{
    // MultilineOption lets ^ and $ match at each line, so any line consisting only of "[/word]"
    // marks a box.
    static const QRegularExpression boxEnd(QStringLiteral(R"(^\[/\w+\]$)"),
                                           QRegularExpression::MultilineOption);
    // The start must have ended with exit code 0, printed that the main window was shown, and
    // written out no box.
    return done.ended && done.exitCode == 0 &&
           done.output.contains(QLatin1String("janela principal exibida")) &&
           !boxEnd.match(done.output).hasMatch();
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    Installed installed;
    // Taken right after installing; tests compare later snapshots with it to show the installed
    // data was never written.
    QMap<QString, QByteArray> installedFiles;
    // enter() changes the working folder; this is where cleanup() puts it back.
    QString previousFolder;

private Q_SLOTS:
    // One installation serves every test; if it fails, the whole class stops here.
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
        QTest::newRow("manual page") << "share/man/man1/obravix.1.gz" << false;
        QTest::newRow("release notes") << "share/obravix/update/whatsnew.txt" << false;
        for (const char* doc : {"obravix", "obravix-data"}) {
            QTest::addRow("%s copyright", doc)
                << QStringLiteral("share/doc/%1/copyright").arg(QLatin1String(doc)) << false;
            QTest::addRow("%s changelog", doc)
                << QStringLiteral("share/doc/%1/changelog.gz").arg(QLatin1String(doc)) << false;
        }
    }

    // Each row also checks the update folder and that the shipped database holds no favourites.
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
        // arg(size) fills both %2 markers, so size 48 reads
        // <prefix>/share/icons/hicolor/48x48/apps/<appId>.png.
        const QImage icon(QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png")
                              .arg(installed.prefix())
                              .arg(size)
                              .arg(appId));
        // The image must load and have exactly the row's size; a missing file loads as a null
        // image of size 0x0.
        QCOMPARE(icon.size(), QSize(size, size));
        // Drawn, not blank: the centre lies on the logo.
        QVERIFY(qAlpha(icon.pixel(size / 2, size / 2)) > 0);
    }

    void desktopFilesValidate_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        // The validator names are looked up on PATH; a tool that is not there never starts and
        // fails the row.
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList()
                                       << "share/applications/" + appId + ".desktop";
        QTest::newRow("metainfo") << "appstreamcli"
                                  << QStringList{QStringLiteral("validate"),
                                                 QStringLiteral("--pedantic"),
                                                 QStringLiteral("--no-net")}
                                  << "share/metainfo/" + appId + ".metainfo.xml";
    }

    void desktopFilesValidate()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        // The installed file's full path is appended as the validator's last argument.
        const Finished done = run(validator, args << installed.prefix() + QLatin1Char('/') + file);
        QVERIFY2(done.ended && done.exitCode == 0, qPrintable(done.output));
        // Not even a hint or a pedantic note.
        if (validator == QLatin1String("desktop-file-validate"))
            QVERIFY2(done.output.isEmpty(), qPrintable(done.output));
        else
            QCOMPARE(done.output.trimmed(), QStringLiteral("✔ Validation was successful."));
    }

    void desktopEntryStartsTheLauncher()
    {
        const QMap<QString, QString> entry =
            desktopEntry(installed.prefix() + "/share/applications/" + appId + ".desktop");
        // Exec is the bare command name, which the next check finds installed and executable under
        // bin.
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("obravix"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), appId);
        QVERIFY(QFileInfo(installed.prefix() + QStringLiteral("/bin/obravix")).isExecutable());
        // Found by a search in Portuguese and by one in English.
        for (const char* key : {"Name", "GenericName", "Comment", "Keywords"}) {
            QVERIFY2(!entry.value(QString::fromLatin1(key)).isEmpty(), key);
            QVERIFY2(!entry.value(QString::fromLatin1(key) + QStringLiteral("[en]")).isEmpty(),
                     key);
        }
        // Keyword lists end with ';', so splitting leaves a final empty item that does not affect
        // contains().
        const QStringList portuguese = entry.value(QStringLiteral("Keywords")).split(';');
        const QStringList english = entry.value(QStringLiteral("Keywords[en]")).split(';');
        QVERIFY(portuguese.contains(QStringLiteral("dicionário")));
        QVERIFY(portuguese.contains(QStringLiteral("construção civil")));
        QVERIFY(english.contains(QStringLiteral("dictionary")));
        QVERIFY(english.contains(QStringLiteral("construction")));
    }

    // The metadata's release is this program's, its addresses those the
    // program itself uses, and its screenshots are shipped beside it.
    void metadataMatchesTheProgram()
    {
        QFile file(installed.prefix() + "/share/metainfo/" + appId + ".metainfo.xml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QMap<QString, QUrl> urls;
        QStringList releases;
        QList<QUrl> screenshots;
        // Only start elements are examined; readElementText moves the reader to the element's end.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            // Reads an attribute of the element the reader is on at the moment of the call.
            const auto attribute = [&xml](const char* name) {
                return xml.attributes().value(QLatin1String(name)).toString();
            };
            const QString type = attribute("type");
            // URLs are stored by their type attribute, so homepage, help and bugtracker can each
            // be looked up.
            if (xml.name() == QLatin1String("url"))
                urls.insert(type, QUrl(xml.readElementText()));
            else if (xml.name() == QLatin1String("release"))
                releases.append(attribute("version") + QLatin1Char(' ') + attribute("date"));
            else if (xml.name() == QLatin1String("image"))
                screenshots.append(QUrl(xml.readElementText()));
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

        // Exactly one release is listed.
        QCOMPARE(releases.size(), 1);
        // The space after the version means a longer version that merely begins with the same
        // characters is not accepted.
        QVERIFY2(releases[0].startsWith(QStringLiteral(OBRAVIX_VERSION " ")),
                 qPrintable(releases[0]));
        // The text after the first space is the date; it must be a valid ISO date.
        QVERIFY(QDate::fromString(releases[0].section(' ', 1), Qt::ISODate).isValid());

        // The addresses are checked against the program's own default settings: the homepage
        // exactly, the help page by host only, the bug tracker by host and path.
        const QString site = settings::defaultText(settings::Key::SiteHost);
        QCOMPARE(urls.value(QStringLiteral("homepage")), QUrl("https://" + site + "/"));
        QCOMPARE(urls.value(QStringLiteral("help")).host(), site);
        const QUrl report = urls.value(QStringLiteral("bugtracker"));
        QCOMPARE(report.host(), settings::defaultText(settings::Key::WebServiceHost));
        QCOMPARE(report.path(), QUrl(FeedbackDialog::reportPath).path());

        // Three screenshots, each served over https from the site and shipped under the data
        // package's documentation by the same file name.
        QCOMPARE(screenshots.size(), 3);
        for (const QUrl& url : screenshots) {
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QCOMPARE(url.host(), site);
            const QImage shipped(installed.prefix() + "/share/doc/obravix-data/screenshots/" +
                                 url.fileName());
            QVERIFY2(!shipped.isNull(), qPrintable(url.fileName()));
            // Software centres want a picture at least this wide.
            QVERIFY2(shipped.width() >= 620, qPrintable(url.fileName()));
        }
    }

    // What the launcher answers before it touches anything of the user's.
    void launcherOptions_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("version") << "--version"
                                 << QStringList{"Dicionário Obravix Desktop " OBRAVIX_VERSION,
                                                "Versão dos dados instalados: %1"};
        QTest::newRow("help") << "--help"
                              << QStringList{"uso: obravix [OPÇÃO-DO-QT...] [TERMO]",
                                             "     obravix --procurar TERMO",
                                             "     obravix --help | --version"};
    }

    void launcherOptions()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, lines);
        User user;
        // An empty picture name means an unattended run; the launcher should answer without
        // creating anything for this user.
        const Finished done = run(installed.launcher(), {option}, user.environment(QString()));
        QVERIFY2(done.ended && done.exitCode == 0, qPrintable(done.output));
        const QString version = QString::number(
            userinstall::dataVersion(installed.data() + QLatin1Char('/') + database));
        for (const QString& line : lines)
            QVERIFY2(done.output.split(QLatin1Char('\n'))
                         .contains(QString(line).replace(QLatin1String("%1"), version)),
                     qPrintable(done.output));
        // Neither the user's folder nor the settings file may exist after these options.
        QVERIFY(!QFileInfo::exists(user.folder()));
        QVERIFY(!QFileInfo::exists(user.settingsFile()));
    }

    // The manual page names the options the launcher has, no more, no fewer.
    void manualPageNamesTheOptions()
    {
        // gzip -dc writes the page to standard output, where run() collects it.
        const Finished page =
            run(QStringLiteral("gzip"),
                {QStringLiteral("-dc"),
                 installed.prefix() + QStringLiteral("/share/man/man1/obravix.1.gz")});
        QVERIFY2(page.ended && page.exitCode == 0, qPrintable(page.output));
        QStringList documented;
        // An option is documented when a ".TP" line is followed by ".B" or ".BI" and an escaped
        // option such as "\-\-procurar"; removing the backslashes leaves "--procurar".
        static const QRegularExpression item(QStringLiteral(R"(^\.TP\n\.BI? (\\-\\-\w+))"),
                                             QRegularExpression::MultilineOption);
        for (auto it = item.globalMatch(page.output); it.hasNext();)
            documented.append(it.next().captured(1).remove(QLatin1Char('\\')));
        // --help runs here with the system environment, relying on it writing nothing of the
        // user's.
        const Finished help = run(installed.launcher(), {QStringLiteral("--help")});
        QStringList offered;
        // Offered options are the help lines that start with two spaces and "--".
        static const QRegularExpression option(QStringLiteral(R"(^  (--\S+))"),
                                               QRegularExpression::MultilineOption);
        for (auto it = option.globalMatch(help.output); it.hasNext();)
            offered.append(it.next().captured(1));
        // The comparison is in order, so the page and the help must also list the options in the
        // same sequence.
        QCOMPARE(documented, (QStringList{QStringLiteral("--procurar"), QStringLiteral("--help"),
                                          QStringLiteral("--version")}));
        QCOMPARE(offered, documented);
    }

    // Started from the menu no one reads standard error: a failure is also
    // shown in a box (written out in the unattended mode), and the program is
    // not started.
    void launcherFailureIsShownAndPrinted_data()
    {
        // The row's file name, made as an empty file in the user's home and then given as a folder
        // variable.
        QTest::addColumn<QString>("blocked"); // a file where a folder must go
        QTest::addColumn<QString>("reason");
        QTest::newRow("data folder") << "data"
                                     << "Não foi possível criar a pasta %1/obravix/data.";
        QTest::newRow("settings folder")
            << "config"
            << "Não foi possível gravar as configurações em %1/Obravix/Dararozuru Obravix.ini.";
    }

    void launcherFailureIsShownAndPrinted()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, reason);
        User user;
        // With XDG_DATA_HOME set to the file <home>/data, for example, the folder
        // <home>/data/obravix/data cannot be made.
        const QString file = user.home.filePath(blocked);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment env = user.environment(QString());
        env.insert(blocked == QLatin1String("data") ? QStringLiteral("XDG_DATA_HOME")
                                                    : QStringLiteral("XDG_CONFIG_HOME"),
                   file);
        // The reason names the full path of the blocking file.
        reason = reason.arg(file);
        const Finished done = run(installed.launcher(), {}, env);
        QVERIFY2(done.ended, qPrintable(done.output));
        // A failed start ends with exit code 1.
        QCOMPARE(done.exitCode, 1);
        const QStringList lines = done.output.split(QLatin1Char('\n'));
        // Printed once on its own line after the program's name.
        QVERIFY2(lines.contains("obravix: " + reason), qPrintable(done.output));
        // Written out once more as the unattended box: its title, the lead sentence, a blank line,
        // the reason and the closing tag.
        QVERIFY2(done.output.contains("[mensagem] Erro\nO Dicionário Obravix Desktop não pôde ser "
                                      "iniciado.\n\n" +
                                      reason + "\n[/mensagem]\n"),
                 qPrintable(done.output));
        // The main window must never be reached.
        QVERIFY(!done.output.contains(QLatin1String("janela principal exibida")));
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
        // With the row set, the copy must land under <home>/elsewhere rather than the default data
        // home.
        if (dataHomeSet) user.dataHome = user.home.filePath(QStringLiteral("elsewhere"));
        const QString shot = user.home.filePath(QStringLiteral("shot.png"));
        // A picture is asked for, so this start is not unattended and the main window must
        // actually draw.
        const Finished done = user.start(installed, shot);
        QVERIFY2(done.ended && done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(showsSomething(shot), qPrintable(done.output));

        const QString folder = user.folder();
        const QFileInfo copy(folder + QLatin1Char('/') + database);
        // The database is a real, writable file in the user's folder, not a link to the installed
        // one.
        QVERIFY(copy.isFile() && !copy.isSymLink() && copy.isWritable());
        // Both carry the same data version.
        QCOMPARE(userinstall::dataVersion(copy.filePath()),
                 userinstall::dataVersion(installed.data() + QLatin1Char('/') + database));
        QVERIFY(QFileInfo(folder + QStringLiteral("/update")).isDir());
        // media and docs are links to the installed folders, not copies.
        for (const QString& shared : {QStringLiteral("media"), QStringLiteral("docs")}) {
            const QFileInfo link(folder + QLatin1Char('/') + shared);
            QVERIFY2(link.isSymLink(), qPrintable(shared));
            QCOMPARE(link.symLinkTarget(), installed.data() + QLatin1Char('/') + shared);
        }
        // The manual is reachable through the docs link.
        QVERIFY(QFileInfo(folder + QStringLiteral("/docs/manual.pdf")).isFile());

        // The settings as the installer writes them.
        QCOMPARE(user.setting(QStringLiteral("path")).toString(), folder);
        QCOMPARE(user.setting(QStringLiteral("checkupdate")).toString(), QStringLiteral("0"));
        QCOMPARE(user.setting(QStringLiteral("color1")).toString(), QStringLiteral("$00CECECE"));
        // The first start changed nothing in the installed data.
        QCOMPARE(snapshot(installed.data()), installedFiles);
    }

    void favouriteLandsInTheUserCopy()
    {
        User user;
        // A first unattended start makes the copy and the settings that enter() and the in-process
        // program then use.
        const Finished first = user.start(installed);
        QVERIFY2(startedClean(first), qPrintable(first.output));

        const QString mine = user.folder() + QLatin1Char('/') + database;
        const QString shared = installed.data() + QLatin1Char('/') + database;
        {
            // From here the program runs in this process, on the settings and folder that start
            // left.
            user.enter();
            ProgramFixture p(ProgramFixture::Installing::None);
            QVERIFY(p.launch());
            // The main window on the installed data: every entry of it listed.
            QCOMPARE(p.rowsShown("DBGrid1").size(), p.dm->entryCount());
            QVERIFY(p.dm->locate(QStringLiteral("slug"), QStringLiteral("andaime")));
            // Clicking this button with andaime located adds it to the favourites, as the next
            // check shows.
            p.click("SpeedButton34");
            QCOMPARE(p.shownFavorites(), QStringList{QStringLiteral("Andaime")});
            // Downloads and the backup go to the user's update folder.
            QCOMPARE(p.startup->manifestPath(),
                     user.folder() + QStringLiteral("/update/update.xml"));
        }
        // The fixture is gone, so the favourite is checked on disk: in the user's copy, not in the
        // installed database.
        QCOMPARE(favoriteSlugs(mine), QStringList{QStringLiteral("andaime")});
        QCOMPARE(favoriteSlugs(shared), QStringList());
        QCOMPARE(snapshot(installed.data()), installedFiles);

        // The next start keeps the copy and the user's own choices; the path
        // is written again.
        user.setSetting(QStringLiteral("color1"), QStringLiteral("clSilver"));
        // A wrong path is written so the next start has to put the right one back.
        user.setSetting(QStringLiteral("path"), QStringLiteral("/nowhere"));
        const Finished again = user.start(installed);
        QVERIFY2(startedClean(again), qPrintable(again.output));
        QCOMPARE(favoriteSlugs(mine), QStringList{QStringLiteral("andaime")});
        QCOMPARE(user.setting(QStringLiteral("color1")).toString(), QStringLiteral("clSilver"));
        // The path is rewritten while color1 keeps the user's choice.
        QCOMPARE(user.setting(QStringLiteral("path")).toString(), user.folder());
    }

    // The launcher hands over to the program in the user's folder, with the
    // arguments it was given, and ends as the program ends: a stand-in program
    // tells where it was started.
    void launcherStartsTheProgramInTheUserFolder()
    {
        // An installation of its own, so replacing its program leaves the shared one untouched.
        Installed probed;
        QVERIFY(probed.install());
        User user;
        const QString told = user.home.filePath(QStringLiteral("told"));
        const QString program = probed.prefix() + QStringLiteral("/libexec/obravix/obravix");
        // The installed program is removed first, so the script is written as a new file.
        QFile::remove(program);
        {
            QFile probe(program);
            QVERIFY(probe.open(QIODevice::WriteOnly));
            // The script writes its physical working folder and then each argument on its own
            // line, and exits with 7.
            probe.write("#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$@\"; } > '" +
                        QFile::encodeName(told) + "'\nexit 7\n");
        }
        // Owner-only permissions with execute, enough for this process's user to run it.
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const Finished done =
            run(probed.launcher(), {QStringLiteral("um"), QStringLiteral("dois três")},
                user.environment(QString()));
        QVERIFY2(done.ended, qPrintable(done.output));
        // The script's exit code 7 comes back through the launcher.
        QCOMPARE(done.exitCode, 7);
        QFile file(told);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // canonicalPath resolves links as "pwd -P" does; "dois três" arrives as one argument; the
        // final empty string comes from the trailing newline.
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
        // One pending favourite, laje, in the backup format prepare() reads.
        const QByteArray pending = favoritesbackup::line({"Laje", "laje", "Placa."});
        QTest::newRow("first start")
            << 2 << 0 << "" << QByteArray() << true << false << 2 << QStringList();
        QTest::newRow("installation moved")
            << 2 << 2 << "link elsewhere" << QByteArray() << true << false << 2 << QStringList();
        QTest::newRow("user's own media folder")
            << 2 << 2 << "folder" << QByteArray() << true << false << 2 << QStringList();
        // A newer installed version replaces the copy; the user's favourite viga ends up in the
        // backup.
        QTest::newRow("newer installed data")
            << 3 << 2 << "" << QByteArray() << true << true << 3 << QStringList{"viga"};
        // The pending laje is kept and viga added after it, in that order.
        QTest::newRow("newer data, backup not yet restored")
            << 3 << 2 << "" << pending << true << true << 3 << QStringList{"laje", "viga"};
        // Older installed data leaves the user's version 2 copy in place.
        QTest::newRow("older installed data")
            << 1 << 2 << "" << QByteArray() << true << false << 2 << QStringList();
        // Without an installed database nothing is prepared; dataVersion of the missing copy reads
        // -1.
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
        // Folder tree for both sides, plus a media folder elsewhere for a link to point at.
        for (const char* sub : {"share/data", "share/media", "share/docs", "share/update",
                                "user/data", "user/update", "elsewhere/media"})
            QVERIFY(dir.mkpath(QString::fromLatin1(sub)));
        // A single entry, viga, in both databases.
        const QList<dictionary::Entry> entries{
            {"viga", "Viga", "Peça estrutural.", "", "", "", "", ""}};
        if (installedVersion > 0)
            QVERIFY(dictionary::create(shared + QLatin1Char('/') + database, entries,
                                       installedVersion));
        // The user's copy also holds viga as a favourite.
        if (userVersion > 0)
            QVERIFY(dictionary::create(user + QLatin1Char('/') + database, entries, userVersion,
                                       {{"Viga", "viga", "Peça estrutural."}}));
        // A media link left pointing elsewhere, as after an installation moved.
        if (mediaBefore == QLatin1String("link elsewhere"))
            QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere/media")),
                                user + QStringLiteral("/media")));
        // A real media folder of the user's own must be left as it is.
        if (mediaBefore == QLatin1String("folder"))
            QVERIFY(dir.mkpath(QStringLiteral("user/media")));
        const QString backup = user + QStringLiteral("/update/backup.sql");
        if (!pendingBackup.isEmpty()) {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pendingBackup);
        }

        // prepare() runs in this process, with no launcher.
        const userinstall::Outcome outcome = userinstall::prepare(shared, user);
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(outcome.upgraded, upgraded);
        QCOMPARE(userinstall::dataVersion(user + QLatin1Char('/') + database), versionAfter);
        if (!ok) {
            // The error must name the installed folder it could not use.
            QVERIFY2(outcome.error.contains(shared), qPrintable(outcome.error));
            return;
        }
        const QFileInfo media(user + QStringLiteral("/media"));
        if (mediaBefore == QLatin1String("folder")) {
            QVERIFY(media.isDir() && !media.isSymLink());
        } else {
            // Every case except the user's own folder ends with media linked to the installed
            // media.
            QVERIFY(media.isSymLink());
            QCOMPARE(media.symLinkTarget(), shared + QStringLiteral("/media"));
        }
        QStringList saved;
        QFile file(backup);
        // With no backup file the list stays empty, which the rows without a backup expect.
        if (file.open(QIODevice::ReadOnly))
            for (const favoritesbackup::Favorite& f :
                 favoritesbackup::parse(file.readAll()).favorites)
                saved.append(f.slug);
        QCOMPARE(saved, backupAfter);
    }

    // The data package upgraded, as dpkg replaces its files, to a tree the
    // demo builder made with the next data version; then downgraded again.
    // The user's favourites survive, the release notes show once, the
    // installed files are never written, and older data never replaces the
    // user's newer copy.
    void upgradeAndDowngradeOfTheData()
    {
        Installed older;
        QVERIFY(older.install());
        const QString shared = older.data() + QLatin1Char('/') + database;
        // The installed database's version; the demo tree is built one above it.
        const int version = userinstall::dataVersion(shared);
        QVERIFY(version >= 1);
        QTemporaryDir newer;
        // MAKEDEMO and DEMO_SOURCES come from the build; the new tree lands in the temporary
        // folder.
        const Finished built = run(QStringLiteral(MAKEDEMO),
                                   {QStringLiteral("--data-version"), QString::number(version + 1),
                                    QStringLiteral(DEMO_SOURCES), newer.path()});
        QVERIFY2(built.ended && built.exitCode == 0, qPrintable(built.output));
        QCOMPARE(userinstall::dataVersion(newer.filePath(database)), version + 1);

        const QString whatsNew = QStringLiteral("janela exibida: Atualização concluída");
        User user;
        const QString mine = user.folder() + QLatin1Char('/') + database;
        // Each start is unattended and must be clean; shownNotes is how many times the release
        // notes window appears; the installed data must not change. A failed check inside returns
        // only from this lambda, so the test goes on, already marked failed.
        const auto startAndCheck = [&](int shownNotes) {
            const QMap<QString, QByteArray> before = snapshot(older.data());
            const Finished done = user.start(older);
            QVERIFY2(startedClean(done), qPrintable(done.output));
            QCOMPARE(done.output.count(whatsNew), shownNotes);
            QCOMPARE(snapshot(older.data()), before);
        };
        // The first start makes the user's copy, with no notes.
        startAndCheck(0);
        {
            // Favourites are written straight into the user's copy; the database closes at the end
            // of the block, before the next start.
            Database db;
            QVERIFY(db.open(mine));
            for (const char* slug : {"andaime", "laje"})
                QVERIFY(db.exec(schema::insertFavorite(),
                                {QString::fromLatin1(slug), QString::fromLatin1(slug),
                                 QStringLiteral("Escolhido pelo usuário.")}));
        }
        const QStringList favourites{QStringLiteral("andaime"), QStringLiteral("laje")};

        // Upgrade: the newer files in place of the older ones.
        QVERIFY(QDir(older.data()).removeRecursively());
        const Finished copied = run(
            QStringLiteral(CMAKE_COMMAND),
            {QStringLiteral("-E"), QStringLiteral("copy_directory"), newer.path(), older.data()});
        QVERIFY2(copied.ended && copied.exitCode == 0, qPrintable(copied.output));
        // This start sees the newer data and must show the notes exactly once.
        startAndCheck(1);
        // The copy is upgraded, the favourites survive, and no backup file is left behind.
        QCOMPARE(userinstall::dataVersion(mine), version + 1);
        QCOMPARE(favoriteSlugs(mine), favourites);
        QVERIFY(!QFileInfo::exists(user.folder() + QStringLiteral("/update/backup.sql")));
        QFile notes(user.folder() + QStringLiteral("/update/whatsnew.txt"));
        QVERIFY(notes.open(QIODevice::ReadOnly));
        // The notes begin with the new data version.
        QVERIFY(notes.readAll().startsWith("Versão de dados: #" + QByteArray::number(version + 1)));
        // Closed once, with its box left ticked: not shown again.
        startAndCheck(0);
        QCOMPARE(favoriteSlugs(mine), favourites);

        // Downgrade: the user keeps the newer copy and their favourites.
        QVERIFY(older.install());
        QCOMPARE(userinstall::dataVersion(shared), version);
        startAndCheck(0);
        // The user's copy keeps the newer version and the favourites; the installed database still
        // has none.
        QCOMPARE(userinstall::dataVersion(mine), version + 1);
        QCOMPARE(favoriteSlugs(mine), favourites);
        QCOMPARE(favoriteSlugs(shared), QStringList());
    }
};

QTEST_MAIN(TestInstall)
#include "test_install.moc"
