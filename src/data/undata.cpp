/*
 * Holds the dictionary database connection and the five datasets that share it. Each dataset gets
 * its SQL at construction but is opened only by callers. DataModuleCreate must run first: it finds
 * the install path in the settings store and opens the database file under it. Favourite changes
 * go through SQLQuery2 inside one transaction and leave it reopened on the sorted list, while
 * readDataVersion reads the stored data version through SQLQuery3.
 */
#include "undata.h"

#include "settings/settingsstore.h"
#include "lookupsql.h"
#include "platform/platform.h"

#include <QDir>

const QString TDataModule1::favoritesListSql = QStringLiteral("SELECT * FROM favoritos ORDER BY slug");

namespace {
const QString registryPathError = QStringLiteral(
    "Ocorreu um erro ao tentar obter o path no registro do Windows, por favor reinstale o programa.");
}

TDataModule1::TDataModule1(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule1"));
    SQLQuery1 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery1"), this);
    SQLQuery2 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery2"), this);
    SQLQuery3 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery3"), this);
    SQLQuery4 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery4"), this);
    SQLQuery5 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery5"), this);
    SQLQuery1->setSql(lookup::wholeListSql);
    SQLQuery2->setSql(QStringLiteral("SELECT * FROM favoritos ORDER by slug ASC"));
    SQLQuery3->setSql(QStringLiteral("SELECT * FROM config"));
    SQLQuery4->setSql(lookup::randomPictureDesignSql);
    SQLQuery5->setSql(QStringLiteral("SELECT * FROM verbetes ORDER BY RANDOM()"));
}

TDataModule1::~TDataModule1() = default;

QString TDataModule1::databasePath(const QString& installPath)
{
    return QDir::toNativeSeparators(installPath + QStringLiteral("/data/dobravix.data"));
}

// The store is closed whether or not it opened; a missing or unreadable path ends as NoPath after
// the message.
TDataModule1::CreateResult TDataModule1::DataModuleCreate()
{
    SettingsStore store;
    if (store.openRead())
        path = store.readText(settings::Key::Path);
    store.close();
    if (path.isEmpty()) {
        platform::current().message(QStringLiteral("Erro"), registryPathError, platform::Icon::Error);
        return CreateResult::NoPath;
    }
    const QString file = databasePath(path);
    if (!SQLite3Connection1.open(file)) {
        platform::current().message(
            QStringLiteral("Erro"),
            QStringLiteral("Não foi possível abrir o banco de dados do dicionário:\n%1\n\n"
                           "Motivo: %2\n\nPor favor reinstale o programa.")
                .arg(file, SQLite3Connection1.error()),
            platform::Icon::Error);
        return CreateResult::DatabaseUnusable;
    }
    return CreateResult::Ok;
}

// Closing first makes the new SQL and values take effect on the next open; the result is whether
// that open succeeded.
bool TDataModule1::rerun(Dataset* query, const QString& sql, const QVariantList& values)
{
    query->close();
    query->setSql(sql, values);
    return query->open();
}

bool TDataModule1::addFavorites(const QList<Favorite>& favorites)
{
    QList<SqlChange> inserts;
    inserts.reserve(favorites.size());
    for (const Favorite& f : favorites)
        inserts.append({QStringLiteral("INSERT OR IGNORE INTO favoritos VALUES (?, ?, ?);"),
                        {f.nome, f.slug, f.significado}});
    return changeFavorites(inserts);
}

bool TDataModule1::deleteFavorite(const QString& nome)
{
    return changeFavorites({{QStringLiteral("DELETE FROM favoritos WHERE nome = ?"), {nome}}});
}

bool TDataModule1::clearFavorites()
{
    return changeFavorites({{QStringLiteral("DELETE FROM favoritos"), {}}});
}

bool TDataModule1::changeFavorites(const QList<SqlChange>& changes)
{
    // SQLQuery2 both runs these changes and holds the favourites list, so it is closed before
    // being reused.
    SQLQuery2->close();
    bool ok = SQLTransaction1.start();
    for (const SqlChange& change : changes) {
        // The first failing step stops the loop, so later changes are never tried, and the
        // rollback below undoes the earlier ones.
        if (!ok)
            break;
        SQLQuery2->setSql(change.sql, change.values);
        ok = SQLQuery2->exec();
    }
    if (ok) {
        ok = SQLTransaction1.commit();
        if (!ok)
            platform::current().message(QStringLiteral("Erro"),
                                        QStringLiteral("Erro no banco de dados: ") +
                                            SQLTransaction1.error(),
                                        platform::Icon::Error);
    }
    if (!ok)
        SQLTransaction1.rollback();
    // The list is reopened even after a failure, so the result is false when either the changes or
    // the reopen failed.
    SQLQuery2->setSql(favoritesListSql);
    return SQLQuery2->open() && ok;
}

TDataModule1::VersionResult TDataModule1::readDataVersion(int* version)
{
    if (!SQLQuery3->open())
        return VersionResult::QueryFailed;
    // Only the first row of config counts.
    SQLQuery3->first();
    if (SQLQuery3->isEmpty())
        return VersionResult::NoRow;
    bool ok = false;
    // Surrounding spaces are dropped before parsing: " 12 " gives 12, while "12a" gives NotInteger
    // and leaves *version unchanged.
    const int v = SQLQuery3->fieldByName(QStringLiteral("value")).trimmed().toInt(&ok);
    if (!ok)
        return VersionResult::NotInteger;
    *version = v;
    return VersionResult::Ok;
}
