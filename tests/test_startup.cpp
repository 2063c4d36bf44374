/*
 * Runs the program's start sequence, Startup::prepare, against a ScriptedPlatform that records
 * sleeps, messages and each processEvents call, over a fixture Installation with settings, a
 * dictionary database and an update folder. The tests check what the splash shows at each
 * processEvents call and the pauses between calls, where the splash sits, the refusal of narrow
 * screens, and that each fatal settings or database problem ends with one error message and leaves
 * the dictionary file as it was. The rest covers restoring a favourites backup after an update and
 * adopting an installation beside the program. Splash progress is read through a hook that watch
 * installs, so watch must run before prepare.
 */
#include "app/splash.h"
#include "app/startup.h"
#include "data/dictionary.h"
#include "data/favoritesbackup.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/updatepanel.h"
#include "platform/scriptedplatform.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

using Kind = platform::ScriptedPlatform::Kind;

namespace {

// One visible splash state. The defaulted == lets watch drop repeats and lets QCOMPARE compare
// whole lists of steps.
struct Step
{
    QString caption;
    int width;
    bool operator==(const Step&) const = default;
};

// Lets QCOMPARE print a Step as "(caption, width)" when two lists differ.
char* toString(const Step& s)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(s.caption).arg(s.width));
}

// The length of every Sleep the start asked for, in the order it asked.
QList<int> sleeps(const platform::ScriptedPlatform& scripted)
{
    QList<int> out;
    for (const auto& e : scripted.eventsOf(Kind::Sleep))
        out.append(e.ms);
    return out;
}

// The same message is expected whether the settings key is missing or the path in it is empty.
const QString registryError = QStringLiteral("Ocorreu um erro ao tentar obter o path no registro "
                                             "do Windows, por favor reinstale o programa.");

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    std::shared_ptr<QList<Step>> steps;

    // Each call starts a fresh list, so data rows never share steps. The hook holds its own
    // shared_ptr copy, so the list stays alive for as long as the hook can run. A step is appended
    // only when it differs from the last one, so many processEvents calls on one splash state give
    // one entry.
    void watch(platform::ScriptedPlatform& scripted)
    {
        steps = std::make_shared<QList<Step>>();
        auto s = steps;
        scripted.onProcessEvents = [s] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* splash = qobject_cast<Splash*>(w);
                // Only a visible Splash counts; any other top-level widget is skipped.
                if (!splash || !splash->isVisible()) continue;
                const Step step{splash->caption(), splash->barWidth()};
                if (s->isEmpty() || s->last() != step) s->append(step);
            }
        };
    }

private Q_SLOTS:
    void splashSteps_data()
    {
        QTest::addColumn<bool>("checkupdate");
        QTest::addColumn<bool>("infupdate");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QList<Step>>("expected");
        QTest::addColumn<QList<int>>("pauses");
        // Caption and bar width at each stage; the bar only grows, from 0 up to 430.
        const Step s0{"...", 0}, s1{"Criando janelas...", 90},
            s2{"Carregando banco de dados...", 180}, s3{"Aplicando configurações...", 280},
            s4{"Restaurando backup...", 300}, s5{"Verificando por atualizações...", 380},
            s6{"Pronto... : )", 430};
        // The plain start sleeps four times. Checking for updates adds the 380 step and one more
        // 1000 ms sleep; a restored backup adds the 300 step and one 500 ms sleep.
        QTest::newRow("plain") << false << false << false << QList<Step>{s0, s1, s2, s3, s6}
                               << QList<int>{1000, 1000, 500, 1000};
        QTest::newRow("check on") << true << false << false << QList<Step>{s0, s1, s2, s3, s5, s6}
                                  << QList<int>{1000, 1000, 500, 1000, 1000};
        // A backup file with the what's-new flag off restores nothing, so the steps and pauses
        // equal the plain start.
        QTest::newRow("backup, whats-new off")
            << false << false << true << QList<Step>{s0, s1, s2, s3, s6}
            << QList<int>{1000, 1000, 500, 1000};
        QTest::newRow("backup, whats-new on")
            << false << true << true << QList<Step>{s0, s1, s2, s3, s4, s6}
            << QList<int>{1000, 1000, 500, 500, 1000};
        QTest::newRow("everything")
            << true << true << true << QList<Step>{s0, s1, s2, s3, s4, s5, s6}
            << QList<int>{1000, 1000, 500, 500, 1000, 1000};
    }

    void splashSteps()
    {
        QFETCH(bool, checkupdate);
        QFETCH(bool, infupdate);
        QFETCH(bool, backup);
        QFETCH(QList<Step>, expected);
        QFETCH(QList<int>, pauses);

        platform::ScriptedPlatform scripted;
        watch(scripted);
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries(), 4, {{"Telha", "telha", "Peça"}}));
        inst.writeSettings({checkupdate, infupdate});
        // Two favourite lines surround a line that is no favourite insert; the quotes and the CR
        // LF inside values test the escaping.
        const QByteArray backupFile =
            favoritesbackup::line({"Viga", "viga", "Peça \"estrutural\""}) +
            "DROP TABLE verbetes;\r\n" +
            favoritesbackup::line({"Caixa d'água", "caixa-dagua", "Linha 1\r\nLinha 2"});
        if (backup) inst.writeFile(QStringLiteral("update/backup.sql"), backupFile);
        // A manifest left by an earlier run, which the start must remove.
        inst.writeFile(QStringLiteral("update/update.xml"), "<CONFIG/>");

        Startup startup;
        QVERIFY(startup.prepare());
        QCOMPARE(*steps, expected);
        QCOMPARE(sleeps(scripted), pauses);
        // A manifest from an earlier run never survives the start.
        QVERIFY(!QFile::exists(inst.file(QStringLiteral("update/update.xml"))));

        // The line that is no favourite keeps the file, put aside, and says so.
        const bool restored = backup && infupdate;
        QCOMPARE(scripted.messageTexts().size(), restored ? 1 : 0);
        QCOMPARE(QFile::exists(inst.file(QStringLiteral("update/backup.sql"))),
                 backup && !restored);
        QCOMPARE(QFile::exists(inst.file(QStringLiteral("update/backup-nao-restaurado.sql"))),
                 restored);
        QStringList names;
        // favorites returns these names alphabetically, as the expected lists show.
        for (const auto& f : dictionary::favorites(inst.databaseFile()))
            names.append(f.nome + QLatin1Char('|') + f.significado);
        QStringList want{QStringLiteral("Telha|Peça")};
        if (restored)
            want = QStringList{QStringLiteral("Caixa d'água|Linha 1\r\nLinha 2"),
                               QStringLiteral("Telha|Peça"),
                               QStringLiteral("Viga|Peça \"estrutural\"")};
        QCOMPARE(names, want);
        // The version 4 given to createDatabase is what the update panel reports.
        QCOMPARE(startup.windows().frmPrincipal->updatePanel()->installedVersion(), 4);
    }

    // Centred on the primary display, as the user first sees it.
    void splashIsCentred_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("place");
        // The place is ((width − 485) / 2, (height − 347) / 2) rounded down over the full screen:
        // (1920 − 485) / 2 = 717 and (1080 − 347) / 2 = 366.
        QTest::newRow("1920 by 1080") << QSize(1920, 1080) << QPoint(717, 366);
        QTest::newRow("1280 by 720") << QSize(1280, 720) << QPoint(397, 186);
        QTest::newRow("1366 by 768") << QSize(1366, 768) << QPoint(440, 210);
    }

    void splashIsCentred()
    {
        QFETCH(QSize, screen);
        QFETCH(QPoint, place);
        platform::ScriptedPlatform scripted;
        scripted.screen = screen;
        // The work area is 40 pixels shorter than the screen, yet the expected places use the full
        // height, so the work area does not move the splash.
        scripted.work = QRect(QPoint(0, 0), screen - QSize(0, 40));
        QList<QRect> seen;
        // The hook records the frame of every visible splash during the start; it is cleared after
        // prepare so later event processing adds nothing.
        scripted.onProcessEvents = [&seen] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<Splash*>(w) && w->isVisible()) seen.append(w->frameGeometry());
        };
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries()));
        inst.writeSettings();
        Startup startup;
        QVERIFY(startup.prepare());
        scripted.onProcessEvents = nullptr;
        // Without this guard, a splash that never showed would pass the loop below with no check
        // at all.
        QVERIFY(!seen.isEmpty());
        for (const QRect& r : seen)
            QCOMPARE(r, QRect(place, QSize(485, 347)));
    }

    void screenWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        // 1279 is one pixel below the required width. The 1280-by-600 row starts even though 600
        // is below the 720 named in the message, so only the width decides here.
        QTest::newRow("1279") << 1279 << false;
        QTest::newRow("1280 by 600") << 1280 << true;
    }

    void screenWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, shown);
        platform::ScriptedPlatform scripted;
        scripted.screen = QSize(width, 600);
        scripted.work = QRect(0, 0, width, 570);
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries()));
        inst.writeSettings();
        Startup startup;
        // prepare's result says whether the main window may be shown.
        QCOMPARE(startup.prepare(), shown);
        const auto messages = scripted.eventsOf(Kind::Message);
        if (shown) {
            QVERIFY(messages.isEmpty());
            startup.showMainWindow();
            QVERIFY(startup.windows().frmPrincipal->isVisible());
        } else {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].caption, QStringLiteral("Erro"));
            QCOMPARE(messages[0].text, QStringLiteral("Este programa requer uma resolução de vídeo "
                                                      "mínima de 1280x720 para ser executado."));
            QCOMPARE(messages[0].icon, platform::Icon::Error);
            // The refusal sets a non-zero exit code even though prepare itself went on.
            QVERIFY(startup.exitCode() != 0);
            // The remaining steps still ran: the windows exist, none is shown.
            QVERIFY(startup.windows().frmPrincipal);
            QVERIFY(!startup.windows().frmPrincipal->isVisible());
        }
    }

    void fatalProblemsEndWithAMessage_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("expectedText");
        // The first four keys are handled by the test below; any other problem is run as SQL on
        // the dictionary.
        QTest::newRow("no settings key") << "nokey" << registryError;
        QTest::newRow("empty path") << "emptypath" << registryError;
        QTest::newRow("no database") << "nodb"
                                     << "Não foi possível abrir o banco de dados";
        QTest::newRow("not sqlite") << "garbage"
                                    << "Não foi possível abrir o banco de dados";
        QTest::newRow("config without rows") << "noconfig"
                                             << "não tem nenhuma linha";
        QTest::newRow("version not a number") << "badversion"
                                              << "não é um número inteiro";
        QTest::newRow("no config table") << "DROP TABLE config"
                                         << "a tabela \"config\" não existe";
        QTest::newRow("no entries table") << "DROP TABLE verbetes"
                                          << "a tabela \"verbetes\" não existe";
        QTest::newRow("no favourites table") << "DROP TABLE favoritos"
                                             << "a tabela \"favoritos\" não existe";
        QTest::newRow("a column missing") << "ALTER TABLE verbetes DROP COLUMN imagem"
                                          << "a tabela \"verbetes\" não tem a coluna \"imagem\"";
        // SQLite's printf repeats the character for the precision, so the version becomes 1048576
        // x's. This checks that the message quoting it stays short.
        QTest::newRow("version of a mebibyte")
            << "UPDATE config SET value = printf('%.*c', 1048576, 'x')"
            << "não é um número inteiro";
    }

    void fatalProblemsEndWithAMessage()
    {
        QFETCH(QString, problem);
        QFETCH(QString, expectedText);
        platform::ScriptedPlatform scripted;
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries()));
        inst.writeSettings();
        if (problem == QLatin1String("nokey")) {
            Installation::removeSettings();
        } else if (problem == QLatin1String("emptypath")) {
            // The settings key exists but holds an empty path.
            SettingsStore store;
            store.openWrite();
            store.writeText(QStringLiteral("path"), QString());
        } else if (problem == QLatin1String("nodb")) {
            QFile::remove(inst.databaseFile());
        } else if (problem == QLatin1String("garbage")) {
            QFile::remove(inst.databaseFile());
            // 4096 bytes of 'x' take the database's place; SQLite does not accept that as a
            // database.
            inst.writeFile(QStringLiteral("data/dobravix.data"), QByteArray(4096, 'x'));
        } else {
            Database db;
            QVERIFY(db.open(inst.databaseFile()));
            // noconfig and badversion map to fixed SQL; every other key is the statement itself.
            const QString sql = problem == QLatin1String("noconfig")
                                    ? QStringLiteral("DELETE FROM config")
                                : problem == QLatin1String("badversion")
                                    ? QStringLiteral("UPDATE config SET value = 'sete'")
                                    : problem;
            QVERIFY2(db.exec(sql), qPrintable(db.error()));
        }
        // A snapshot of the file's bytes before the start, or empty when it cannot be read, as in
        // the nodb case.
        const QByteArray before = [&] {
            QFile f(inst.databaseFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        Startup startup;
        QVERIFY(!startup.prepare());
        QVERIFY(startup.exitCode() != 0);
        const auto messages = scripted.eventsOf(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].icon, platform::Icon::Error);
        QVERIFY2(messages[0].text.contains(expectedText), qPrintable(messages[0].text));
        // A value inside the message is cut to a readable length.
        QVERIFY(messages[0].text.size() < 600);
        // The start may stop before the main window exists, so a null window counts as not shown.
        QVERIFY(!startup.windows().frmPrincipal || !startup.windows().frmPrincipal->isVisible());
        // Nothing the program did touched the dictionary file.
        QFile f(inst.databaseFile());
        // When the file cannot be opened, as after nodb, there is nothing to compare.
        if (f.open(QIODevice::ReadOnly)) QCOMPARE(f.readAll(), before);
    }

    // ---- The favourites backup at the first start after an update

    QStringList restoredNames(const Installation& inst) const
    {
        QStringList names;
        for (const auto& f : dictionary::favorites(inst.databaseFile()))
            names.append(f.nome);
        return names;
    }

    void backupLineEnds_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void backupLineEnds()
    {
        QFETCH(QByteArray, end);
        platform::ScriptedPlatform scripted;
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries(), 4));
        inst.writeSettings({false, true});
        QByteArray file;
        // The third name begins with U+FEFF, which must survive as part of the value.
        for (const QString& nome :
             {QStringLiteral("Viga"), QStringLiteral("Laje"), QStringLiteral("\uFEFFTelha")}) {
            QByteArray line = favoritesbackup::line({nome, nome.toLower(), "Peça"});
            // Drops the two-byte CR LF that ends each written line, so the row's own line end
            // replaces it.
            line.chop(2);
            file += line + end;
        }
        inst.writeFile(QStringLiteral("update/backup.sql"), file);
        Startup startup;
        QVERIFY(startup.prepare());
        // Every favourite back, a leading U+FEFF of a value included, and no message.
        QCOMPARE(restoredNames(inst), (QStringList{"Laje", "Viga", QStringLiteral("\uFEFFTelha")}));
        QVERIFY(scripted.messageTexts().isEmpty());
        // A fully restored backup is removed.
        QVERIFY(!QFile::exists(inst.file(QStringLiteral("update/backup.sql"))));
    }

    // The program's own folder becomes the installation (the Windows zip)
    // only while the settings name none and only when it holds the dictionary.
    void installationBesideTheProgram()
    {
        // The dictionary exists but no settings name it.
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries()));
        Installation::removeSettings();
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        // A folder without the dictionary is refused, and no settings are written.
        QVERIFY(!adoptInstallationBeside(elsewhere.path()));
        QVERIFY(!SettingsStore().openRead());

        // Adopting makes the folder the current directory and stores its path in native form under
        // the Path key.
        QVERIFY(adoptInstallationBeside(inst.path()));
        QCOMPARE(QDir::currentPath(), inst.path());
        const auto path = [] {
            SettingsStore store;
            return store.openRead() ? store.readText(settings::Key::Path) : QString();
        };
        QCOMPARE(path(), QDir::toNativeSeparators(inst.path()));

        // Another copy does not take over an installation that is there.
        QTemporaryDir copy;
        QVERIFY(QDir(copy.path()).mkpath(QStringLiteral("data")));
        QVERIFY(dictionary::create(copy.filePath(QStringLiteral("data/dobravix.data")),
                                   sampleEntries(), 1));
        // Once settings name an installation, a second folder that holds its own dictionary is
        // refused, and the stored path stays as it was.
        QVERIFY(!adoptInstallationBeside(copy.path()));
        QCOMPARE(path(), QDir::toNativeSeparators(inst.path()));
    }

    // A backup as earlier versions wrote it, typed out here rather than made
    // by the writer, so that a change of the format cannot pass unseen.
    void handWrittenBackupRestoresExactly()
    {
        platform::ScriptedPlatform scripted;
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries(), 4));
        inst.writeSettings({false, true});
        inst.writeFile(QStringLiteral("update/backup.sql"),
                       "INSERT OR IGNORE INTO favoritos VALUES (\"Caixa \"\"d'água\"\"\", "
                       "\"caixa-dagua\", \"Reservatório; diz-se \"\"caixa\"\".\");\r\n"
                       "INSERT OR IGNORE INTO favoritos VALUES (\"Laje\", \"laje\", "
                       "\"Placa.\r\nSegunda linha\");\r\n"
                       "INSERT OR IGNORE INTO favoritos VALUES (\"Viga\\\", \"viga\", \"\");\r\n");
        Startup startup;
        QVERIFY(startup.prepare());
        QStringList stored;
        for (const auto& f : dictionary::favorites(inst.databaseFile()))
            stored.append(f.nome + u'|' + f.slug + u'|' + f.significado);
        QCOMPARE(stored, (QStringList{
                             QStringLiteral("Caixa \"d'água\"|caixa-dagua|Reservatório; diz-se "
                                            "\"caixa\"."),
                             QStringLiteral("Laje|laje|Placa.\r\nSegunda linha"),
                             QStringLiteral("Viga\\|viga|"),
                         }));
        QVERIFY(scripted.messageTexts().isEmpty());
        QVERIFY(!QFile::exists(inst.file(QStringLiteral("update/backup.sql"))));
    }

    void backupThatCannotBeRemovedIsRestoredOnce()
    {
        platform::ScriptedPlatform scripted;
        Installation inst;
        QVERIFY(inst.createDatabase(sampleEntries(), 4));
        inst.writeSettings({false, true});
        inst.writeFile(QStringLiteral("update/backup.sql"),
                       favoritesbackup::line({"Viga", "viga", "Peça"}));
#ifdef Q_OS_WIN
        // A file held open without delete sharing can be neither removed nor
        // renamed, though it can be read.
        const std::wstring backup =
            QDir::toNativeSeparators(inst.file(QStringLiteral("update/backup.sql"))).toStdWString();
        // The handle stays open until lock(false) closes it; it denies other delete or rename
        // access.
        HANDLE held = INVALID_HANDLE_VALUE;
        const auto lock = [&](bool on) {
            if (!on) return CloseHandle(held) != 0;
            held = CreateFileW(backup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
            return held != INVALID_HANDLE_VALUE;
        };
#else
        // Nothing may be removed or renamed in the update folder: a read-only
        // folder, or for root (who ignores that) an immutable one.
        const QString folder = inst.file(QStringLiteral("update"));
        // Permission bits do not stop root, so root uses chattr +i on the folder instead.
        const bool root = ::geteuid() == 0;
        const auto lock = [&](bool on) {
            if (root)
                return QProcess::execute(
                           QStringLiteral("chattr"),
                           {on ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) == 0;
            return QFile::setPermissions(folder, on ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                    : QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
        };
#endif
        // The test is skipped when neither way works, for example when chattr cannot run.
        if (!lock(true)) QSKIP("the update folder cannot be made unwritable here");
        // The guard restores the folder at any exit, so the temporary installation can be deleted.
        const auto unlock = qScopeGuard([&] { lock(false); });
        {
            Startup startup;
            QVERIFY(startup.prepare());
        }
        // The backup is restored, and one message says it could not be deleted.
        QCOMPARE(scripted.messageTexts().size(), 1);
        QVERIFY(scripted.messageTexts().first().contains(QStringLiteral("não pôde ser apagada")));
        QCOMPARE(restoredNames(inst), QStringList{"Viga"});

        // The user deletes it; the next start neither brings it back nor says it again.
        {
            Database db;
            QVERIFY(db.open(inst.databaseFile()));
            QVERIFY(db.exec(QStringLiteral("DELETE FROM favoritos")));
        }
        // Clearing the record leaves only the second start's messages to check.
        scripted.events.clear();
        {
            Startup startup;
            QVERIFY(startup.prepare());
        }
        // The backup file is still there, since the lock holds until the test ends. So this checks
        // that its presence alone brings back no favourite and no second message.
        QVERIFY(restoredNames(inst).isEmpty());
        QVERIFY(scripted.messageTexts().isEmpty());
    }
};

// QTEST_MAIN builds a QApplication, which the splash and main window need.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
