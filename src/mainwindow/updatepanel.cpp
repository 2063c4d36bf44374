#include "updatepanel.h"

#include "data/dataset.h"
#include "data/dictionary.h"
#include "data/favorites.h"
#include "favoritespanel.h"
#include "platform/platform.h"
#include "settings/settingsstore.h"
#include "update/updateservice.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <functional>

namespace {

const QString promptSentence = QStringLiteral(
    "Clique em \"Verificar\" para checar se existem atualizações do banco de dados do "
    "Dicionário Obravix disponíveis.");
const QString updateSentence =
    QStringLiteral("Existe uma atualização do banco de dados disponível para o dicionário. "
                   "Clique em Atualizar para instalar.");
const QString upToDateSentence =
    QStringLiteral("O banco de dados do dicionário Obravix está atualizado. :)");
const QString downloadFailed =
    QStringLiteral("Ocorreu um erro ao baixar as atualizações. Verifique se existe uma conexão à "
                   "Internet ativa.");
// The start-up check goes on in the background: the splash's words for it.
const QString checkingSentence = QStringLiteral("Verificando por atualizações...");
const QString packageUpdate = QStringLiteral(
    "Neste sistema, o dicionário é atualizado junto com o pacote do programa (obravix), e não "
    "pelo instalador do Windows.\r\n\r\nPara obter a nova versão, atualize os pacotes do sistema "
    "pelo gerenciador de programas ou com o comando \"sudo apt update && sudo apt upgrade\". "
    "Os seus favoritos são mantidos.");
const QString packageSentence =
    QStringLiteral("Atualize o pacote do programa pelo gerenciador de programas do sistema para "
                   "instalar a nova versão.");

QString startFormat(int installed, int available)
{
    return QStringLiteral("Versão instalada:  #%1\r\nVersão disponível:  #%2")
        .arg(installed)
        .arg(available);
}

// The download error, with the reason of a refusal on a line of its own
// ("Motivo: a ..."): a refused installer is no connection problem.
QString downloadError(const QString& reason)
{
    if (reason.isEmpty()) return downloadFailed;
    QString text = reason;
    text[0] = text[0].toLower();
    return downloadFailed + QStringLiteral("\r\nMotivo: ") + text;
}

// Runs a function once a window is on screen and in front of the user: exposed
// and active, or exposed for a second where nothing activates it (a desktop
// without a window manager). A box opened earlier stands alone on the desktop.
class WhenUp final : public QObject
{
public:
    WhenUp(QWidget* window, std::function<void()> run)
        : QObject(window), window(window), run(std::move(run))
    {
        window->installEventFilter(this);
        if (QWindow* handle = window->windowHandle()) handle->installEventFilter(this);
        fallback.setSingleShot(true);
        fallback.setInterval(1000);
        connect(&fallback, &QTimer::timeout, this, &WhenUp::fire);
        QMetaObject::invokeMethod(this, &WhenUp::check, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose || event->type() == QEvent::WindowActivate)
            // After the window has handled it: painted, or made active.
            QMetaObject::invokeMethod(this, &WhenUp::check, Qt::QueuedConnection);
        return false;
    }

private:
    void check()
    {
        const QWindow* handle = window->windowHandle();
        if (!handle || !handle->isExposed()) return;
        if (window->isActiveWindow()) return fire();
        if (!fallback.isActive()) fallback.start();
    }
    void fire()
    {
        if (!run) return;
        const std::function<void()> once = std::move(run);
        run = nullptr;
        window->removeEventFilter(this);
        deleteLater();
        once();
    }

    QWidget* window;
    std::function<void()> run;
    QTimer fallback;
};

} // namespace

UpdatePanel::UpdatePanel(QWidget* window, const Controls& controls, Dictionary* dataModule,
                         FavoritesPanel& favoritesPanel)
    : QObject(window), window(window), ui(controls), dm(dataModule), favoritesPanel(favoritesPanel),
      service(new update::Service(
          [this](const QString& fileName) { return writeFavoritesBackup(fileName); }, this))
{
    connect(ui.button, &QToolButton::clicked, this, &UpdatePanel::buttonClicked);
    connect(service, &update::Service::checkAnswered, this, &UpdatePanel::startupCheckAnswered);
    connect(service, &update::Service::progress, this, &UpdatePanel::showProgress);
}

UpdatePanel::~UpdatePanel() = default;

// The caption shows the state; whether the button is on depends on more and is
// set where it changes.
void UpdatePanel::setState(State state)
{
    current = state;
    switch (state) {
    case State::Unchecked:
        ui.button->setText(QStringLiteral("Verificar"));
        break;
    case State::Downloading:
        ui.button->setText(QStringLiteral("Cancelar"));
        break;
    case State::Checking:
    case State::Checked:
    case State::Installing:
    case State::PackageOnly:
        ui.button->setText(QStringLiteral("Atualizar"));
        break;
    }
}

void UpdatePanel::startupCheck(bool checkOn, int installedVersion)
{
    installedDataVersion = installedVersion;
    availableDataVersion = 0;
    if (!checkOn) {
        ui.sentence->setText(promptSentence);
        setState(State::Unchecked);
        ui.button->setEnabled(true);
    } else {
        // The panel says so until the fetch on its own thread answers.
        ui.sentence->setText(checkingSentence);
        setState(State::Checking);
        service->startCheck();
    }
    ui.versions->setText(startFormat(installedDataVersion, availableDataVersion));
}

bool UpdatePanel::awaitStartupCheck(int ms)
{
    return service->awaitCheck(ms);
}

void UpdatePanel::startupCheckAnswered(bool ok)
{
    setState(State::Checked);
    if (!ok) {
        // A failed fetch leaves the panel in its design state until the next start.
        ui.sentence->clear();
        return;
    }
    availableDataVersion = service->availableVersion();
    updateAvailable = availableDataVersion > installedDataVersion;
    ui.sentence->setText(updateAvailable ? updateSentence : upToDateSentence);
    ui.button->setEnabled(updateAvailable);
    ui.versions->setText(startFormat(installedDataVersion, availableDataVersion));
    if (shownOnce && updateAvailable) {
        // Answered after the window came up: the show handler's decision, now.
        SettingsStore store;
        if (store.openRead() && !store.readBool(settings::Key::InfUpdate)) noticeWhenUp();
    }
}

void UpdatePanel::noticeWhenUp()
{
    new WhenUp(window, [this] { showUpdateNotice(); });
}

void UpdatePanel::showUpdateNotice()
{
    if (closing) return;
    platform::current().message(
        QStringLiteral("Atualização disponível"),
        QStringLiteral("Existem atualizações disponíveis para o programa, incluindo novas "
                       "imagens, verbetes e melhorias.\r\nUtilize a ferramenta de atualização "
                       "para instalar a nova versão."),
        platform::Icon::Information);
    QPalette p = ui.sentence->palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    ui.sentence->setPalette(p);
}

void UpdatePanel::windowClosing()
{
    closing = true;
    service->shutdown();
}

void UpdatePanel::buttonClicked()
{
    if (current == State::Downloading) {
        // "Cancelar": the download running in the handler below stops.
        service->cancel();
        return;
    }
    int installed = installedDataVersion;
    if (dm->readDataVersion(&installed) == Dictionary::VersionResult::Ok)
        installedDataVersion = installed;
    if (current == State::Unchecked)
        checkForUpdate(installedDataVersion);
    else
        downloadUpdate(installedDataVersion);
}

void UpdatePanel::checkForUpdate(int installed)
{
    // The window answers while the manifest is fetched; a second press waits for it.
    ui.button->setEnabled(false);
    const bool fetched = service->check();
    if (closing) return;
    if (!fetched) {
        ui.button->setEnabled(true);
        return;
    }
    availableDataVersion = service->availableVersion();
    const bool newer = availableDataVersion > installed;
    ui.sentence->setText(newer ? updateSentence : upToDateSentence);
    ui.button->setEnabled(newer);
    ui.versions->setText(QStringLiteral("Versão instalada: %1\r\nVersão atual: %2")
                             .arg(installed)
                             .arg(availableDataVersion));
    setState(State::Checked);
}

void UpdatePanel::showProgress(qint64 current, qint64 maximum)
{
    QProgressBar* bar = ui.progressBar;
    // The bar counts in KiB once a size no longer fits its int range.
    const bool large = bar->property("inKiB").toBool() || maximum > INT_MAX;
    if (maximum != -1) {
        bar->setProperty("inKiB", maximum > INT_MAX);
        bar->setMaximum(int(maximum > INT_MAX ? maximum / 1024 : maximum));
    }
    const qint64 position = large ? current / 1024 : current;
    // The count includes the header bytes, so it ends above the maximum: full.
    bar->setValue(int(std::min<qint64>(position, bar->maximum())));
}

void UpdatePanel::explainPackageUpdate()
{
    platform::current().message(QStringLiteral("Atualização"), packageUpdate,
                                platform::Icon::Information);
    // Said once: the panel keeps the way and no longer offers what cannot run here.
    setState(State::PackageOnly);
    ui.sentence->setText(packageSentence);
    ui.sentence->setPalette(QPalette());
    ui.button->setEnabled(false);
}

void UpdatePanel::hideProgress()
{
    ui.progressBar->hide();
    ui.progressText->hide();
}

void UpdatePanel::downloadUpdate(int installed)
{
    // The maker's installer is a Windows program: elsewhere nothing is downloaded.
    if (!platform::current().canRunInstaller()) {
        explainPackageUpdate();
        return;
    }
    ui.progressBar->show();
    ui.progressText->show();
    ui.progressBar->setValue(0);
    // While the download runs the button stops it, and the letter button "N" is
    // off until it ends.
    setState(State::Downloading);
    Q_EMIT downloadRunning(true);

    const update::Result<update::Fetch> fetched = service->fetchInstaller(installed);
    if (fetched.outcome == update::Fetch::Abandoned) return;
    if (fetched.outcome == update::Fetch::Cancelled) {
        // The user's own choice: nothing to report, and no part of the file is left.
        setState(State::Checked);
        hideProgress();
        downloadEnded();
        return;
    }
    // The download is over; the backup and the start are not to be interrupted.
    setState(State::Installing);
    ui.button->setEnabled(false);
    ui.progressText->setText(QStringLiteral("Criando backup..."));
    if (fetched.outcome == update::Fetch::Failed) {
        hideProgress();
        platform::current().message(QStringLiteral("Erro"), downloadError(fetched.refusal),
                                    platform::Icon::Error);
        downloadEnded();
        return;
    }
    if (!service->writeBackup()) {
        // Starting the installer now would lose the favourites.
        platform::current().message(
            QStringLiteral("Erro"),
            QStringLiteral("Não foi possível salvar a cópia dos seus favoritos em:\n%1\n\n"
                           "A atualização não foi iniciada.")
                .arg(service->backupFile()),
            platform::Icon::Error);
        hideProgress();
        downloadEnded();
        return;
    }
    hideProgress();
    platform::current().message(QStringLiteral("Concluído"),
                                QStringLiteral("O download da atualização foi concluído com "
                                               "sucesso.\r\n\r\nÉ necessário fechar o programa "
                                               "para aplicar a atualização."),
                                platform::Icon::Information);
    downloadEnded();
    startInstaller();
}

// The panel ready for another attempt.
void UpdatePanel::downloadEnded()
{
    ui.progressText->setText(QStringLiteral("Baixando..."));
    ui.progressBar->setValue(0);
    setState(State::Checked);
    ui.button->setEnabled(true);
    Q_EMIT downloadRunning(false);
}

// The favourites backup, written through the data module: its one call site.
bool UpdatePanel::writeFavoritesBackup(const QString& fileName)
{
    Favorites& favorites = dm->favorites();
    if (favorites.isEmpty()) return true;
    favoritesPanel.setScanning(true);
    const bool ok = favorites.writeBackup(fileName);
    Q_EMIT homeAsked();
    favorites.selectFirst();
    favoritesPanel.setScanning(false);
    return ok;
}

void UpdatePanel::startInstaller()
{
    const update::Result<update::Start> started = service->startInstaller();
    switch (started.outcome) {
    case update::Start::Started:
        window->close();
        return;
    case update::Start::Refused:
        platform::current().message(QStringLiteral("Erro"), downloadError(started.refusal),
                                    platform::Icon::Error);
        return;
    case update::Start::NotStarted:
        // The backup stays for the next attempt; the program goes on.
        platform::current().message(
            QStringLiteral("Erro"),
            QStringLiteral("Não foi possível iniciar o instalador da atualização:\n%1"
                           "\n\nTente novamente mais tarde.")
                .arg(service->installerFile()),
            platform::Icon::Error);
        return;
    }
}
