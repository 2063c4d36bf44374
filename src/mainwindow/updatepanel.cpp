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
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSaveFile>
#include <QToolButton>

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
bool installerIsProven(const QString& fileName)
{
    return verifyInstallerSignature(fileName, settings::outside(settings::Key::InstallerPublisher),
                                    settings::outside(settings::Key::InstallerCaFile))
               .verdict == SignatureVerdict::Valid;
}

} // namespace

bool TfrmPrincipal::DownloadToFile(const QString& url, const QString& fileName)
{
    return ::DownloadToFile(url, fileName);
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
        const QString manifest = updateFile(QStringLiteral("update.xml"));
        if (DownloadToFile(service(manifestPath), manifest)) {
            availableDataVersion = readManifestVersion(manifest);
            updateAvailable = availableDataVersion > installedDataVersion;
            ui->Label15->setText(updateAvailable ? updateSentence : upToDateSentence);
            ui->SpeedButton50->setEnabled(updateAvailable);
        }
        // A failed fetch leaves the panel in its design state until the next start.
    }
    ui->Label14->setText(QStringLiteral("Versão instalada:  #%1\r\nVersão disponível:  #%2")
                             .arg(installedDataVersion)
                             .arg(availableDataVersion));
}

void TfrmPrincipal::SpeedButton50Click()
{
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

void TfrmPrincipal::downloadUpdate(int installed)
{
    ui->ProgressBar->show();
    ui->Label19->show();
    ui->ProgressBar->setValue(0);
    // A second download of the same file cannot run beside the first.
    ui->SpeedButton50->setEnabled(false);

    THttpDownloader downloader;
    const int available = readManifestVersion(updateFile(QStringLiteral("update.xml")));
    const int target = updateTargetVersion(installed, available);
    const QString installer = updateFile(QStringLiteral("update.exe"));
    if (QFileInfo::exists(installer)) QFile::remove(installer);

    // The notification's answer and failure do not matter.
    postForm(service(notifyPath), formBody({{QStringLiteral("ver"), QString::number(target)}}));
    bool ok =
        !closing && downloader.Download(
                        service(QStringLiteral("/dararozuru/webservice/update%1.exe").arg(target)),
                        installer, this);
    if (closing) return;
    if (ok && !installerIsProven(installer)) {
        QFile::remove(installer);
        ok = false;
    }
    ui->Label19->setText(QStringLiteral("Criando backup..."));

    const auto ready = [this] {
        ui->Label19->setText(QStringLiteral("Baixando..."));
        ui->ProgressBar->setValue(0);
        ui->SpeedButton50->setEnabled(true);
    };
    if (!ok) {
        ui->ProgressBar->hide();
        ui->Label19->hide();
        platform::current().message(QStringLiteral("Erro"), downloadFailed, platform::Icon::Error);
        ready();
        return;
    }
    if (!writeFavoritesBackup(updateFile(QStringLiteral("backup.sql")))) {
        ui->ProgressBar->hide();
        ui->Label19->hide();
        ready();
        return;
    }
    ui->Label19->hide();
    ui->ProgressBar->hide();
    platform::current().message(QStringLiteral("Concluído"),
                                QStringLiteral("O download da atualização foi concluído com "
                                               "sucesso.\r\n\r\nÉ necessário fechar o programa "
                                               "para aplicar a atualização."),
                                platform::Icon::Information);
    ready();
    startInstaller(installer);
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
    if (!desktop.canRunInstaller()) {
        desktop.message(QStringLiteral("Atualização"),
                        QStringLiteral("O instalador da atualização foi verificado e salvo em:\n%1"
                                       "\n\nEle só pode ser executado no Windows.")
                            .arg(fileName),
                        platform::Icon::Information);
        return;
    }
    // Whoever can write the update folder could have replaced the file while the box
    // above was open: it is held from here until its process has started, and proven
    // again under the hold.
    std::unique_ptr<platform::FileHold> hold = desktop.holdFile(fileName);
    if (!hold || !installerIsProven(fileName)) {
        hold.reset();
        QFile::remove(fileName);
        desktop.message(QStringLiteral("Erro"), downloadFailed, platform::Icon::Error);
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
