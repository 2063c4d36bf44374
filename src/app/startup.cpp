/*
 * Runs the start-up sequence behind the splash. prepare shows the splash, checks the screen width,
 * builds the dictionary and every window, reads the data version and the settings, may restore
 * favourites from a backup, removes a stale update manifest and starts the update check. step
 * advances the bar between these stages. Failures go through fail, which records an exit code and
 * hides the splash; the caller then reads exitCode. Startup owns what createWindows builds and
 * deletes it in its destructor. adoptInstallationBeside works apart from this: it writes the
 * settings for a program folder when no recorded installation exists.
 */
#include "startup.h"

#include "data/dictionary.h"
#include "data/favorites.h"
#include "data/favoritesbackup.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/configdialog.h"
#include "dialogs/feedbackdialog.h"
#include "dialogs/pictureviewer.h"
#include "dialogs/whatsnewdialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/updatepanel.h"
#include "platform/platform.h"
#include "quiz/quizwindow.h"
#include "settings/settingsstore.h"
#include "splash.h"
#include "update/updateservice.h"
#include "widgets/captionpictures.h"
#include "widgets/programicon.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

namespace {

// Shown when the settings cannot be opened for reading, because a missing key or file means the
// install path is unknown.
const QString registryPathError =
    QStringLiteral("Ocorreu um erro ao tentar obter o path no registro do Windows, por favor "
                   "reinstale o programa.");

// Every start-up error goes through the platform layer's message box, with the error icon.
void error(const QString& text)
{
    platform::current().message(QStringLiteral("Erro"), text, platform::Icon::Error);
}

} // namespace

bool adoptInstallationBeside(const QString& programFolder)
{
    {
        // The read store lives in its own block, so it is closed before settings::install opens
        // one for writing.
        SettingsStore store;
        if (store.openRead()) {
            const QString path = store.readText(settings::Key::Path);
            // A recorded path that is still a folder wins, and nothing is adopted.
            if (!path.isEmpty() && QFileInfo(path).isDir()) return false;
        }
    }
    const QDir folder(programFolder);
    // Only a folder that holds the dictionary's data file counts as an installation.
    if (!QFileInfo(folder.filePath(QStringLiteral("data/dobravix.data"))).isFile()) return false;
    const QString installPath = QDir::toNativeSeparators(folder.absolutePath());
    // The current folder changes only after the settings are written. A failure of either step
    // gives false.
    return settings::install(installPath) && QDir::setCurrent(installPath);
}

Startup::Startup() = default;

Startup::~Startup()
{
    // Windows before the data module their models watch.
    delete created.frmQuiz;
    delete created.frmImage;
    delete created.frmUpdate;
    delete created.frmAbout;
    delete created.frmFeedBack;
    delete created.frmConfig;
    // The main window goes after the dialogs and the quiz window, which are its Qt children.
    // Deleting it first would destroy them and leave these pointers dangling.
    delete created.frmPrincipal;
    delete created.dictionary;
}

void Startup::loadFonts()
{
    // Each face is loaded from the resources and a failure to add one is ignored; the family is
    // then requested by name.
    const QString faces[] = {QStringLiteral("Regular"), QStringLiteral("Bold"),
                             QStringLiteral("Italic"), QStringLiteral("BoldItalic"),
                             QStringLiteral("Semibold")};
    for (const QString& face : faces)
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/OpenSans-%1.ttf").arg(face));
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
}

QString Startup::manifestPath() const
{
    // Both paths build on installPath, which is empty until prepare has read the settings. Before
    // that, this gives "/update/update.xml", a path from the root.
    return QDir::toNativeSeparators(installPath + QStringLiteral("/update/update.xml"));
}

QString Startup::backupPath() const
{
    return QDir::toNativeSeparators(installPath + QStringLiteral("/update/backup.sql"));
}

void Startup::step(const QString& caption, int barWidth, int pauseMs)
{
    splash->setStep(caption, barWidth);
    // Pending events are handled so the splash repaints before the pause, and sleep blocks this
    // thread for pauseMs.
    platform::current().processEvents();
    if (pauseMs > 0) platform::current().sleep(pauseMs);
}

void Startup::fail(int exitCode)
{
    // fail does not stop the sequence; each caller decides whether to return.
    showMain = false;
    code = exitCode;
    if (splash) splash->hide();
}

bool Startup::createWindows()
{
    captionpictures::registerAll();
    created.dictionary = new Dictionary;
    // On failure, the dictionary stays in created, so the destructor still deletes it.
    if (created.dictionary->open() != Dictionary::CreateResult::Ok) return false;
    // The index of the entries is built during the splash's pauses.
    created.dictionary->prepareLookup();
    created.frmPrincipal = new MainWindow(created.dictionary);
    created.frmConfig = new ConfigDialog(*created.frmPrincipal, created.frmPrincipal);
    created.frmFeedBack = new FeedbackDialog(created.frmPrincipal);
    created.frmAbout = new AboutDialog(created.frmPrincipal);
    created.frmUpdate = new WhatsNewDialog(created.frmPrincipal);
    created.frmImage = new PictureViewer(created.frmPrincipal);
    MainWindow* main = created.frmPrincipal;
    // The colour is read from the main window each time the quiz asks, so later toolbar colour
    // changes reach the quiz.
    created.frmQuiz = new QuizWindow(
        created.dictionary, [main] { return main->toolBarColor(); }, main);
    // An entry chosen in the quiz is shown by the main window.
    QObject::connect(created.frmQuiz, &QuizWindow::entryRequested, main,
                     &MainWindow::showEntryNamed);
    main->setSideWindows({created.frmConfig, created.frmFeedBack, created.frmAbout,
                          created.frmUpdate, created.frmImage, created.frmQuiz});
    return true;
}

bool Startup::prepare()
{
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("Dicionário Obravix Desktop"));
    programicon::apply();

    splash = std::make_unique<Splash>();
    splash->show();
    step(QString(), 0, 0);

    // Only the width is checked: a 1280x600 screen passes.
    if (platform::current().screenSize().width() < 1280) {
        error(QStringLiteral(
            "Este programa requer uma resolução de vídeo mínima de 1280x720 para ser executado."));
        // The remaining steps still run; the main window is just never shown.
        fail(1);
    }
    splash->repaint();
    platform::current().processEvents();

    // The bar grows through 90, 180, 280, 300, 380 and 430 pixels of the 485-pixel splash.
    step(QStringLiteral("Criando janelas..."), 90, 1000);
    if (!createWindows()) {
        fail(2);
        return false;
    }

    step(QStringLiteral("Carregando banco de dados..."), 180, 1000);
    // installedVersion is filled here and later passed to the update check.
    switch (created.dictionary->readDataVersion(&installedVersion)) {
    case Dictionary::VersionResult::Ok:
        created.frmAbout->setDataVersion(created.dictionary->dataVersionText());
        break;
    case Dictionary::VersionResult::QueryFailed:
        // No message is shown in this case, unlike the two cases below.
        fail(2);
        return false;
    case Dictionary::VersionResult::NoRow:
        error(QStringLiteral(
            "O banco de dados do dicionário está incompleto: a tabela de "
            "configuração não tem nenhuma linha.\n\nPor favor reinstale o programa."));
        fail(2);
        return false;
    case Dictionary::VersionResult::NotInteger:
        error(QStringLiteral("O banco de dados do dicionário está danificado: a versão dos dados "
                             "(\"%1\") não é um número inteiro.\n\nPor favor reinstale o programa.")
                  .arg(shortened(created.dictionary->dataVersionText())));
        fail(2);
        return false;
    }

    step(QStringLiteral("Aplicando configurações..."), 280, 500);
    {
        SettingsStore store;
        // A missing registry key or INI file is treated as a broken installation and ends with
        // code 2.
        if (!store.openRead()) {
            error(registryPathError);
            fail(2);
            return false;
        }
        installPath = store.readText(settings::Key::Path);
        checkUpdate = store.readBool(settings::Key::CheckUpdate);
        showWhatsNew = store.readBool(settings::Key::InfUpdate);
    }

    // The backup is restored only when the file exists and the flag that shows what is new is set.
    if (QFileInfo(backupPath()).isFile() && showWhatsNew) {
        step(QStringLiteral("Restaurando backup..."), 300, 0);
        restoreFavorites();
    }

    // An old manifest is deleted so that the update check does not find the previous one.
    if (QFileInfo::exists(manifestPath())) QFile::remove(manifestPath());

    // The fetch starts before the step's pause, which it may use; the splash
    // then waits a few seconds at most, and a later answer fills the panel.
    created.frmPrincipal->updatePanel()->startupCheck(checkUpdate, installedVersion);
    if (checkUpdate) {
        step(QStringLiteral("Verificando por atualizações..."), 380, 1000);
        created.frmPrincipal->updatePanel()->awaitStartupCheck(update::startupCheckWaitMs);
    }

    step(QStringLiteral("Pronto... : )"), 430, 1000);
    // The main window opens on the whole list: not before its index is there.
    created.dictionary->waitForLookup();
    // The splash is destroyed before prepare returns, so it is gone when the main window appears.
    splash.reset();
    // After a failed screen check this is false with code 1, even though every window was built.
    return showMain;
}

namespace {

// What identifies one backup file: its size, its time and its bytes.
QString fingerprint(const QString& fileName)
{
    // A file that cannot be opened gives empty text, which never matches a remembered fingerprint.
    // The text is only the size, a colon and the hex SHA-256; no time is used.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::number(file.size()) + QLatin1Char(':') +
           QString::fromLatin1(hash.result().toHex());
}

// A free name beside the backup, for the lines that could not be read.
QString keptBackupName(const QString& backup)
{
    const QFileInfo info(backup);
    // The first free name wins: with backup-nao-restaurado.sql taken, it tries -2, then -3, and so
    // on.
    for (int n = 1;; ++n) {
        const QString name =
            info.dir().filePath(n == 1 ? QStringLiteral("backup-nao-restaurado.sql")
                                       : QStringLiteral("backup-nao-restaurado-%1.sql").arg(n));
        if (!QFileInfo::exists(name)) return QDir::toNativeSeparators(name);
    }
}

} // namespace

void Startup::restoreFavorites()
{
    const QString backup = backupPath();
    // The fingerprint is taken before reading, so the same value can be remembered when the file
    // later resists removal.
    const QString print = fingerprint(backup);
    {
        // A backup that could not be removed after it was restored is not restored again.
        SettingsStore store;
        // The restore is skipped only when a non-empty fingerprint equals the one stored earlier.
        if (store.openRead() && !print.isEmpty() &&
            store.readText(settings::Key::RestoredBackup) == print)
            return;
    }
    QFile file(backup);
    // An unreadable backup is left as it is, without any message.
    if (!file.open(QIODevice::ReadOnly)) return;
    // Read as a stream and saved in batches, so neither the file nor its
    // favourites need to fit in memory at once. Each batch is committed
    // before the file goes, so a crash in between loses nothing.
    favoritesbackup::Reader reader(&file);
    constexpr int batchSize = 1000;
    QList<Favorites::Favorite> batch;
    favoritesbackup::Favorite f;
    bool saved = true;
    int restored = 0;
    // The loop stops at the first failed batch, so the lines after it are never read.
    while (saved && reader.next(&f)) {
        batch.append({f.nome, f.slug, f.significado});
        if (batch.size() == batchSize) {
            saved = created.dictionary->favorites().add(batch);
            // Only committed batches are counted. For 2500 lines, that means two batches of 1000
            // here and the last 500 after the loop.
            restored += saved ? int(batch.size()) : 0;
            batch.clear();
        }
    }
    if (saved && !batch.isEmpty()) {
        saved = created.dictionary->favorites().add(batch);
        restored += saved ? int(batch.size()) : 0;
    }
    // The copy counts as whole only when every batch was saved, the reader hit no error and no
    // line was skipped.
    const bool whole = saved && reader.readOk() && reader.skipped() == 0;
    file.close();
    created.frmPrincipal->update();
    platform::current().sleep(500);
    if (!saved) return; // the database said why; the file stays for the next start

    if (whole) {
        // A whole copy that is removed ends the restore. If removal fails, the code falls through
        // to remembering the fingerprint.
        if (QFile::remove(backup)) return;
    } else {
        const QString kept = keptBackupName(backup);
        // A partial copy is renamed so its unread lines stay available, and the next start does
        // not restore it again.
        if (QFile::rename(backup, kept)) {
            platform::current().message(
                QStringLiteral("Favoritos"),
                QStringLiteral("%1 favorito(s) foram restaurados da cópia feita antes da "
                               "atualização. %2 linha(s) da cópia não puderam ser lidas e foram "
                               "mantidas no arquivo:\n%3")
                    .arg(restored)
                    .arg(std::max(reader.skipped(), 1))
                    .arg(kept),
                platform::Icon::Warning);
            return;
        }
    }
    // Neither removed nor put aside (a read-only folder): remember it, so the
    // favourites the user deletes from now on do not come back at each start.
    SettingsStore store;
    // Remembered so the check at the top skips this same file on later starts.
    if (store.openWrite()) store.writeText(settings::Key::RestoredBackup, print);
    platform::current().message(
        QStringLiteral("Favoritos"),
        QStringLiteral("Os favoritos foram restaurados, mas a cópia feita antes da atualização "
                       "não pôde ser apagada:\n%1\n\nEla não será restaurada de novo.")
            .arg(QDir::toNativeSeparators(backup)),
        platform::Icon::Warning);
}

void Startup::showMainWindow()
{
    created.frmPrincipal->show();
}
