#include "dictionary.h"

#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "platform/platform.h"
#include "schema/schema.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <sqlite3.h>

namespace {
const QString registryPathError =
    QStringLiteral("Ocorreu um erro ao tentar obter o path no registro do Windows, por favor "
                   "reinstale o programa.");
}

Dictionary::Dictionary(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule1"));
    SQLQuery1 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery1"), this);
    SQLQuery2 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery2"), this);
    SQLQuery3 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery3"), this);
    SQLQuery4 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery4"), this);
    SQLQuery5 = new Dataset(SQLite3Connection1, QStringLiteral("SQLQuery5"), this);
    SQLQuery1->setStatement({lookup::Query::WholeList, {}});
    SQLQuery2->setSql(schema::favorites::listAtStart());
    SQLQuery3->setSql(schema::selectConfig());
    SQLQuery4->setStatement({lookup::Query::RandomPictureDesign, {}});
    SQLQuery5->setSql(QStringLiteral("SELECT * FROM verbetes ORDER BY RANDOM()"));
}

Dictionary::~Dictionary() = default;

QString Dictionary::databasePath(const QString& installPath)
{
    return QDir::toNativeSeparators(installPath + QStringLiteral("/data/dobravix.data"));
}

Dictionary::CreateResult Dictionary::DataModuleCreate()
{
    SettingsStore store;
    if (store.openRead()) path = store.readText(settings::Key::Path);
    store.close();
    if (path.isEmpty()) {
        platform::current().message(QStringLiteral("Erro"), registryPathError,
                                    platform::Icon::Error);
        return CreateResult::NoPath;
    }
    const QString file = databasePath(path);
    QString problem;
    if (!SQLite3Connection1.open(file))
        problem = SQLite3Connection1.error();
    else
        problem = missingSchema();
    if (!problem.isEmpty()) {
        SQLite3Connection1.close();
        platform::current().message(
            QStringLiteral("Erro"),
            QStringLiteral("Não foi possível abrir o banco de dados do dicionário:\n%1\n\n"
                           "Motivo: %2.\n\nPor favor reinstale o programa.")
                .arg(file, problem),
            platform::Icon::Error);
        return CreateResult::DatabaseUnusable;
    }
    return CreateResult::Ok;
}

bool Dictionary::rerun(Dataset* query, const QString& sql, const QVariantList& values)
{
    query->close();
    query->setSql(sql, values);
    return query->open();
}

bool Dictionary::rerun(Dataset* query, const lookup::Statement& statement)
{
    query->close();
    query->setStatement(statement);
    return query->open();
}

bool Dictionary::addFavorites(const QList<Favorite>& favorites)
{
    QList<SqlChange> inserts;
    inserts.reserve(favorites.size());
    for (const Favorite& f : favorites)
        inserts.append({schema::favorites::add(), {f.nome, f.slug, f.significado}});
    return changeFavorites(inserts);
}

bool Dictionary::deleteFavorite(const QString& nome)
{
    return changeFavorites({{schema::favorites::remove(), {nome}}});
}

bool Dictionary::clearFavorites()
{
    return changeFavorites({{schema::favorites::clear(), {}}});
}

void Dictionary::prepareLookup()
{
    SearchIndex::buildAhead(SQLite3Connection1.handle());
}

void Dictionary::waitForLookup()
{
    SearchIndex::waitForBuild(SQLite3Connection1.handle());
}

bool Dictionary::changeFavorites(const QList<SqlChange>& changes)
{
    waitForLookup();
    SQLQuery2->close();
    bool ok = SQLTransaction1.start();
    for (const SqlChange& change : changes) {
        if (!ok) break;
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
    if (!ok) SQLTransaction1.rollback();
    SQLQuery2->setSql(schema::favorites::list());
    return SQLQuery2->open() && ok;
}

QString Dictionary::missingSchema()
{
    // Checked once here, so a damaged installation ends the start with one
    // message instead of failing at every query.
    for (const schema::Table& t : schema::tables()) {
        Statement st(SQLite3Connection1.handle(),
                     QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        if (!st.isValid() || !st.bind({QString(t.name)})) return st.error();
        QStringList present;
        while (st.step() == SQLITE_ROW)
            present.append(st.text(0).toLower());
        if (present.isEmpty()) return QStringLiteral("a tabela \"%1\" não existe").arg(t.name);
        for (const QLatin1StringView column : t.columns)
            if (!present.contains(column))
                return QStringLiteral("a tabela \"%1\" não tem a coluna \"%2\"")
                    .arg(t.name, column);
    }
    return {};
}

Dictionary::VersionResult Dictionary::readDataVersion(int* version)
{
    if (!SQLQuery3->open()) return VersionResult::QueryFailed;
    SQLQuery3->first();
    if (SQLQuery3->isEmpty()) return VersionResult::NoRow;
    bool ok = false;
    const int v = SQLQuery3->fieldByName(schema::versionColumn).trimmed().toInt(&ok);
    if (!ok) return VersionResult::NotInteger;
    *version = v;
    return VersionResult::Ok;
}

std::optional<QList<Entry>> Dictionary::pick(const lookup::Pick& pick)
{
    SQLQuery5->close();
    SQLQuery5->setPick(pick);
    return readPicked();
}

std::optional<QList<Entry>> Dictionary::pickWithin(const QString& sql, const QVariantList& values)
{
    SQLQuery5->close();
    SQLQuery5->setSql(sql, values);
    return readPicked();
}

std::optional<int> Dictionary::countWithin(const QString& sql, const QVariantList& values)
{
    SQLQuery5->close();
    SQLQuery5->setSql(sql, values);
    if (!SQLQuery5->open()) return std::nullopt;
    const int n = SQLQuery5->isEmpty() ? 0 : SQLQuery5->value(0, 0).toInt();
    SQLQuery5->close();
    return n;
}

std::optional<QList<Entry>> Dictionary::readPicked()
{
    if (!SQLQuery5->open()) return std::nullopt;
    const QStringList names = SQLQuery5->fieldNames();
    QList<Entry> rows;
    rows.reserve(SQLQuery5->recordCount());
    for (int row = 0; row < SQLQuery5->recordCount(); ++row) {
        Entry& e = rows.emplace_back();
        for (int column = 0; column < names.size(); ++column)
            if (QString* field = e.field(names[column])) *field = SQLQuery5->value(row, column);
    }
    SQLQuery5->close();
    return rows;
}
