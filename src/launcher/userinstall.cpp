#include "userinstall.h"

#include "data/database.h"
#include "data/favoritesbackup.h"
#include "platform/platform.h"
#include "schema/schema.h"
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace userinstall {

namespace {

const QString databaseFile = QStringLiteral("data/dobravix.data");
// What the program only reads, shared with every user through a link.
const QString sharedFolders[] = {QStringLiteral("media"), QStringLiteral("docs")};

// A read-only connection: the installed database must not be touched, not
// even by a journal.
class ReadOnlyDatabase
{
public:
    explicit ReadOnlyDatabase(const QString& file)
    {
        if (!QFileInfo(file).isFile()) return;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~ReadOnlyDatabase() { sqlite3_close(db); }
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;
    sqlite3* handle() const { return db; }

private:
    sqlite3* db = nullptr;
};

// Copies through a temporary name, so a copy cut short is never taken for a
// whole one. The copy belongs to the user and is writable, whatever the
// installed file's mode.
bool copyFile(const QString& from, const QString& to)
{
    // Named after this process: two first starts at once each copy whole.
    const QString part = to + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    if (!QFile::copy(from, part)) return false;
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                    QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part).toStdString(),
                            QFile::encodeName(to).toStdString(), error);
    if (error) QFile::remove(part);
    return !error;
}

// The installed update/ files (the release notes): where absent, or all of
// them after an upgrade, when they belong to the new data.
bool copyUpdateFiles(const QString& installed, const QString& user, bool replace)
{
    const QDir from(installed + QStringLiteral("/update"));
    const QDir to(user + QStringLiteral("/update"));
    for (const QFileInfo& file : from.entryInfoList(QDir::Files)) {
        const QString target = to.filePath(file.fileName());
        if (!replace && QFileInfo::exists(target)) continue;
        if (!copyFile(file.filePath(), target)) return false;
    }
    return true;
}

// A link to the installed folder, made again when it points elsewhere (the
// installation moved); a real folder the user put there is left alone.
bool linkShared(const QString& installed, const QString& user, const QString& name)
{
    const QString target = QFileInfo(installed + QLatin1Char('/') + name).absoluteFilePath();
    const QString link = user + QLatin1Char('/') + name;
    const QFileInfo current(link);
    if (current.isSymLink()) {
        if (current.symLinkTarget() == target) return true;
        QFile::remove(link);
    } else if (current.exists()) {
        return true;
    }
    return QFile::link(target, link);
}

QList<favoritesbackup::Favorite> favoritesOf(const QString& file, bool* ok)
{
    QList<favoritesbackup::Favorite> out;
    ReadOnlyDatabase db(file);
    *ok = false;
    if (!db.handle()) return out;
    Statement select(db.handle(), schema::favorites::values());
    if (!select.isValid()) return out;
    int step;
    while ((step = select.step()) == SQLITE_ROW)
        out.append({select.text(0), select.text(1), select.text(2)});
    *ok = step == SQLITE_DONE;
    return out;
}

// The favourites written as the program writes them before an update, after
// those of a backup not yet restored.
bool saveFavorites(const QString& databaseFile, const QString& backupFile)
{
    bool ok = false;
    const QList<favoritesbackup::Favorite> favorites = favoritesOf(databaseFile, &ok);
    if (!ok) return false;
    if (favorites.isEmpty()) return true;
    QByteArray pending;
    QFile earlier(backupFile);
    if (earlier.exists()) {
        if (!earlier.open(QIODevice::ReadOnly)) return false;
        pending = earlier.readAll();
        earlier.close();
    }
    QSaveFile file(backupFile);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(pending);
    for (const favoritesbackup::Favorite& f : favorites)
        file.write(favoritesbackup::line(f));
    return file.commit();
}

Outcome failure(const QString& text)
{
    Outcome out;
    out.error = text;
    return out;
}

} // namespace

QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/obravix");
}

int dataVersion(const QString& file)
{
    ReadOnlyDatabase db(file);
    if (!db.handle()) return -1;
    Statement select(db.handle(), schema::selectVersion());
    if (!select.isValid() || select.step() != SQLITE_ROW) return -1;
    bool ok = false;
    const int version = select.text(0).trimmed().toInt(&ok);
    return ok ? version : -1;
}

Outcome prepare(const QString& installed, const QString& user)
{
    const QString installedDatabase = installed + QLatin1Char('/') + databaseFile;
    if (!QFileInfo(installedDatabase).isReadable())
        return failure(QStringLiteral("Os dados instalados não foram encontrados em %1.")
                           .arg(installedDatabase));
    const QDir dir(user);
    for (const char* sub : {"data", "update"})
        if (!dir.mkpath(QString::fromLatin1(sub)))
            return failure(QStringLiteral("Não foi possível criar a pasta %1/%2.")
                               .arg(user, QString::fromLatin1(sub)));
    for (const QString& name : sharedFolders)
        if (!linkShared(installed, user, name))
            return failure(
                QStringLiteral("Não foi possível criar o atalho %1/%2.").arg(user, name));

    Outcome out;
    const QString userDatabase = user + QLatin1Char('/') + databaseFile;
    if (!QFileInfo::exists(userDatabase)) {
        out.copied = true;
    } else {
        const int mine = dataVersion(userDatabase);
        out.upgraded = mine >= 0 && dataVersion(installedDatabase) > mine;
        // The favourites go where the program restores them from, at the
        // start that follows an update.
        if (out.upgraded &&
            !saveFavorites(userDatabase, user + QStringLiteral("/update/backup.sql")))
            return failure(
                QStringLiteral("Não foi possível salvar a cópia dos favoritos em "
                               "%1/update/backup.sql; os dados novos não foram copiados.")
                    .arg(user));
    }
    if ((out.copied || out.upgraded) && !copyFile(installedDatabase, userDatabase))
        return failure(QStringLiteral("Não foi possível copiar %1 para %2.")
                           .arg(installedDatabase, userDatabase));
    if (!copyUpdateFiles(installed, user, out.upgraded))
        return failure(
            QStringLiteral("Não foi possível copiar os arquivos de %1/update.").arg(installed));
    out.ok = true;
    return out;
}

void reportFailure(platform::Platform* platform, const QString& reason)
{
    std::fprintf(stderr, "obravix: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
    if (platform) showFailure(*platform, reason);
}

void showFailure(platform::Platform& platform, const QString& reason)
{
    platform.message(QStringLiteral("Erro"),
                     QStringLiteral("O Dicionário Obravix Desktop não pôde ser iniciado.\n\n") +
                         reason,
                     platform::Icon::Error);
}

bool writeSettings(const QString& user, bool upgraded)
{
    if (!settings::install(user)) return false;
    if (!upgraded) return true;
    SettingsStore store;
    if (!store.openWrite()) return false;
    store.writeBool(settings::Key::InfUpdate, true);
    return true;
}

} // namespace userinstall
