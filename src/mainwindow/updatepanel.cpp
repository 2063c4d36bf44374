#include "data/dataset.h"
#include "data/favoritesbackup.h"
#include "data/undata.h"
#include "net/formencoding.h"
#include "net/manifest.h"
#include "net/uhttpdownloader.h"
#include "net/webclient.h"
#include "platform/platform.h"
#include "settings/settingsstore.h"
#include "signature/signature.h"
#include "ui_unprincipal.h"
#include "unprincipal.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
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

const QString manifestPath = QStringLiteral("/dararozuru/webservice/update.xml");
const QString notifyPath = QStringLiteral("/dararozuru/webservice/update.php?");

// A file of the update folder, from the install path as the settings hold it now.
QString updateFile(const QString& name)
{
    SettingsStore store;
    QString path;
    if (store.openRead()) path = store.readText(settings::Key::Path);
    return QDir::toNativeSeparators(path + QStringLiteral("/update/") + name);
}

QString service(const QString& path)
{
    return serviceUrl(settings::outside(settings::Key::WebServiceHost), path);
}

// Nothing downloaded is started before its publisher is proven.
SignatureResult installerSignature(const QString& fileName)
{
    return verifyInstallerSignature(fileName, settings::outside(settings::Key::InstallerPublisher),
                                    settings::outside(settings::Key::InstallerCaFile));
}

QString startFormat(int installed, int available)
{
    return QStringLiteral("Versão instalada:  #%1\r\nVersão disponível:  #%2")
        .arg(installed)
        .arg(available);
}

// The installer's size limit from the settings; a value that is not a
// positive number of mebibytes stands for the table's.
qint64 installerLimit()
{
    bool ok = false;
    qint64 mib = settings::outside(settings::Key::InstallerMaxMiB).trimmed().toLongLong(&ok);
    if (!ok || mib <= 0 || mib > (qint64(1) << 40))
        mib = settings::defaultText(settings::Key::InstallerMaxMiB).toLongLong();
    return mib * 1024 * 1024;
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

bool TfrmPrincipal::DownloadToFile(const QString& url, const QString& fileName)
{
    // Only the manifest is fetched this way: stopped as it arrives at its limit.
    return ::DownloadToFile(url, fileName, nullptr, maxManifestSize);
}

void TfrmPrincipal::startupUpdateCheck(bool checkOn, int installedVersion)
{
    installedDataVersion = installedVersion;
    availableDataVersion = 0;
    if (!checkOn) {
        ui->Label15->setText(promptSentence);
        ui->SpeedButton50->setText(QStringLiteral("Verificar"));
        ui->SpeedButton50->setEnabled(true);
    } else {
        // The fetch runs on its own thread; the panel says so until it answers.
        ui->Label15->setText(checkingSentence);
        startupCheck = new WebClient(this);
        startupCheck->setMaxBodySize(maxManifestSize);
        connect(startupCheck, &WebClient::finished, this, &TfrmPrincipal::startupCheckAnswered);
        startupCheck->get(service(manifestPath), updateFile(QStringLiteral("update.xml")));
    }
    ui->Label14->setText(startFormat(installedDataVersion, availableDataVersion));
}

bool TfrmPrincipal::awaitStartupCheck(int ms)
{
    if (startupCheck) {
        QEventLoop loop;
        connect(startupCheck, &WebClient::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !startupCheck;
}

void TfrmPrincipal::startupCheckAnswered(bool ok)
{
    startupCheck->deleteLater();
    startupCheck = nullptr;
    if (closing) return;
    if (!ok) {
        // A failed fetch leaves the panel in its design state until the next start.
        ui->Label15->clear();
        return;
    }
    availableDataVersion = readManifestVersion(updateFile(QStringLiteral("update.xml")));
    updateAvailable = availableDataVersion > installedDataVersion;
    ui->Label15->setText(updateAvailable ? updateSentence : upToDateSentence);
    ui->SpeedButton50->setEnabled(updateAvailable);
    ui->Label14->setText(startFormat(installedDataVersion, availableDataVersion));
    if (shownOnce && updateAvailable) {
        // Answered after the window came up: the show handler's decision, now.
        SettingsStore store;
        if (store.openRead() && !store.readBool(settings::Key::InfUpdate)) noticeWhenUp();
    }
}

void TfrmPrincipal::noticeWhenUp()
{
    new WhenUp(this, [this] { showUpdateNotice(); });
}

void TfrmPrincipal::showUpdateNotice()
{
    if (closing) return;
    platform::current().message(
        QStringLiteral("Atualização disponível"),
        QStringLiteral("Existem atualizações disponíveis para o programa, incluindo novas "
                       "imagens, verbetes e melhorias.\r\nUtilize a ferramenta de atualização "
                       "para instalar a nova versão."),
        platform::Icon::Information);
    QPalette p = ui->Label15->palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    ui->Label15->setPalette(p);
}

void TfrmPrincipal::SpeedButton50Click()
{
    if (downloadCancel) {
        // "Cancelar": the download running in the handler below stops.
        downloadCancel->cancel();
        return;
    }
    int installed = installedDataVersion;
    if (dm->readDataVersion(&installed) == TDataModule1::VersionResult::Ok)
        installedDataVersion = installed;
    if (ui->SpeedButton50->text() == QLatin1String("Verificar"))
        checkForUpdate(installedDataVersion);
    else
        downloadUpdate(installedDataVersion);
}

void TfrmPrincipal::checkForUpdate(int installed)
{
    // The window answers while the manifest is fetched; a second press waits for it.
    ui->SpeedButton50->setEnabled(false);
    const QString manifest = updateFile(QStringLiteral("update.xml"));
    const bool fetched = DownloadToFile(service(manifestPath), manifest);
    if (closing) return;
    if (!fetched) {
        ui->SpeedButton50->setEnabled(true);
        return;
    }
    availableDataVersion = readManifestVersion(manifest);
    const bool newer = availableDataVersion > installed;
    ui->Label15->setText(newer ? updateSentence : upToDateSentence);
    ui->SpeedButton50->setEnabled(newer);
    ui->Label14->setText(QStringLiteral("Versão instalada: %1\r\nVersão atual: %2")
                             .arg(installed)
                             .arg(availableDataVersion));
    ui->SpeedButton50->setText(QStringLiteral("Atualizar"));
}

void TfrmPrincipal::NotifyProgress(const QString&, qint64 current, qint64 maximum)
{
    // The bar counts in KiB once a size no longer fits its int range.
    const bool large = ui->ProgressBar->property("inKiB").toBool() || maximum > INT_MAX;
    if (maximum != -1) {
        ui->ProgressBar->setProperty("inKiB", maximum > INT_MAX);
        ui->ProgressBar->setMaximum(int(maximum > INT_MAX ? maximum / 1024 : maximum));
    }
    const qint64 position = large ? current / 1024 : current;
    // The count includes the header bytes, so it ends above the maximum: full.
    ui->ProgressBar->setValue(int(std::min<qint64>(position, ui->ProgressBar->maximum())));
}

void TfrmPrincipal::explainPackageUpdate()
{
    platform::current().message(QStringLiteral("Atualização"), packageUpdate,
                                platform::Icon::Information);
    // Said once: the panel keeps the way and no longer offers what cannot run here.
    ui->Label15->setText(packageSentence);
    ui->Label15->setPalette(QPalette());
    ui->SpeedButton50->setEnabled(false);
}

void TfrmPrincipal::downloadUpdate(int installed)
{
    // The maker's installer is a Windows program: elsewhere nothing is downloaded.
    if (!platform::current().canRunInstaller()) {
        explainPackageUpdate();
        return;
    }
    ui->ProgressBar->show();
    ui->Label19->show();
    ui->ProgressBar->setValue(0);
    // While the download runs the button stops it, and the letter button "N"
    // (SpeedButton14) is off until it ends.
    CancelToken cancel;
    downloadCancel = &cancel;
    ui->SpeedButton50->setText(QStringLiteral("Cancelar"));
    ui->SpeedButton14->setEnabled(false);

    THttpDownloader downloader;
    downloader.MaxBytes = installerLimit();
    const int available = readManifestVersion(updateFile(QStringLiteral("update.xml")));
    const int target = updateTargetVersion(installed, available);
    const QString installer = updateFile(QStringLiteral("update.exe"));
    if (QFileInfo::exists(installer)) QFile::remove(installer);

    // The notification's answer and failure do not matter.
    postForm(service(notifyPath), formBody({{QStringLiteral("ver"), QString::number(target)}}),
             &cancel);
    bool ok = !closing && !cancel.isCancelled() &&
              downloader.Download(
                  service(QStringLiteral("/dararozuru/webservice/update%1.exe").arg(target)),
                  installer, this, &cancel);
    downloadCancel = nullptr;
    if (closing) return;
    ui->SpeedButton50->setText(QStringLiteral("Atualizar"));
    if (cancel.isCancelled()) {
        // The user's own choice: nothing to report, and no part of the file is left.
        ui->ProgressBar->hide();
        ui->Label19->hide();
        downloadEnded();
        return;
    }
    // The download is over; the check and the backup are not to be interrupted.
    ui->SpeedButton50->setEnabled(false);
    QString refusal;
    if (ok) {
        const SignatureResult signature = installerSignature(installer);
        if (signature.verdict != SignatureVerdict::Valid) {
            QFile::remove(installer);
            ok = false;
            refusal = signature.message;
        }
    }
    ui->Label19->setText(QStringLiteral("Criando backup..."));

    if (!ok) {
        ui->ProgressBar->hide();
        ui->Label19->hide();
        platform::current().message(QStringLiteral("Erro"), downloadError(refusal),
                                    platform::Icon::Error);
        downloadEnded();
        return;
    }
    if (!writeFavoritesBackup(updateFile(QStringLiteral("backup.sql")))) {
        ui->ProgressBar->hide();
        ui->Label19->hide();
        downloadEnded();
        return;
    }
    ui->Label19->hide();
    ui->ProgressBar->hide();
    platform::current().message(QStringLiteral("Concluído"),
                                QStringLiteral("O download da atualização foi concluído com "
                                               "sucesso.\r\n\r\nÉ necessário fechar o programa "
                                               "para aplicar a atualização."),
                                platform::Icon::Information);
    downloadEnded();
    startInstaller(installer);
}

// The panel ready for another attempt.
void TfrmPrincipal::downloadEnded()
{
    ui->Label19->setText(QStringLiteral("Baixando..."));
    ui->ProgressBar->setValue(0);
    ui->SpeedButton50->setText(QStringLiteral("Atualizar"));
    ui->SpeedButton50->setEnabled(true);
    ui->SpeedButton14->setEnabled(true);
}

bool TfrmPrincipal::writeFavoritesBackup(const QString& fileName)
{
    Dataset* favoritesQuery = dm->SQLQuery2;
    if (favoritesQuery->isEmpty()) return true;
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    FavoritesScanning = true;
    for (int row = 0; ok && row < favoritesQuery->recordCount(); ++row) {
        favoritesQuery->moveTo(row);
        const favoritesbackup::Favorite f{
            favoritesQuery->fieldByName(QStringLiteral("nome")),
            favoritesQuery->fieldByName(QStringLiteral("slug")),
            favoritesQuery->fieldByName(QStringLiteral("significado"))};
        ok = file.write(favoritesbackup::line(f)) >= 0;
    }
    ui->Panel6->raise();
    ok = ok && file.commit();
    favoritesQuery->first();
    FavoritesScanning = false;
    if (!ok)
        // Starting the installer now would lose the favourites.
        platform::current().message(
            QStringLiteral("Erro"),
            QStringLiteral("Não foi possível salvar a cópia dos seus favoritos em:\n%1\n\n"
                           "A atualização não foi iniciada.")
                .arg(fileName),
            platform::Icon::Error);
    return ok;
}

void TfrmPrincipal::startInstaller(const QString& fileName)
{
    platform::Platform& desktop = platform::current();
    // Whoever can write the update folder could have replaced the file while the box
    // above was open: it is held from here until its process has started, and proven
    // again under the hold.
    std::unique_ptr<platform::FileHold> hold = desktop.holdFile(fileName);
    const SignatureResult signature =
        hold ? installerSignature(fileName) : SignatureResult{SignatureVerdict::Unreadable, {}, {}};
    if (signature.verdict != SignatureVerdict::Valid) {
        hold.reset();
        QFile::remove(fileName);
        desktop.message(QStringLiteral("Erro"), downloadError(signature.message),
                        platform::Icon::Error);
        return;
    }
    const bool started =
        desktop.shellOpen(fileName, settings::outside(settings::Key::InstallerParameter));
    hold.reset();
    if (!started) {
        // The backup stays for the next attempt; the program goes on.
        desktop.message(QStringLiteral("Erro"),
                        QStringLiteral("Não foi possível iniciar o instalador da atualização:\n%1"
                                       "\n\nTente novamente mais tarde.")
                            .arg(fileName),
                        platform::Icon::Error);
        return;
    }
    close();
}
