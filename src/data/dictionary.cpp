/*
 * Dictionary owns the connection, the single transaction and four Datasets over it. lookupRows
 * drives the entry list shown through the column model on "nome", configRows reads the data
 * version, pictureRows draws picture entries, and pickRows serves quiz picks and counts. open()
 * takes the installation path from the settings, opens the file and checks the schema, reporting
 * any failure once through the platform message box. Entries are built by copying each result
 * column into the Entry field of the same name, and Favorites is given a callback that waits on
 * the search index build.
 */
#include "dictionary.h"

#include "dataset.h"
#include "datasetmodel.h"
#include "favorites.h"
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

Dictionary::Dictionary(QObject* parent)
    : QObject(parent), lookupRows(new Dataset(db, QStringLiteral("lookup"), this)),
      configRows(new Dataset(db, QStringLiteral("config"), this)),
      pictureRows(new Dataset(db, QStringLiteral("picture"), this)),
      pickRows(new Dataset(db, QStringLiteral("picks"), this)),
      entries(new DatasetColumnModel(lookupRows, QStringLiteral("nome"), this)),
      favs(new Favorites(
          db, transaction, [this] { waitForLookup(); }, this))
{
    setObjectName(QStringLiteral("dictionary"));
    // The lookup list starts as the whole list of entries; openViews() opens it and moves to its
    // first row.
    lookupRows->setStatement({lookup::Query::WholeList, {}});
    configRows->setSql(schema::selectConfig());
    pictureRows->setStatement({lookup::Query::RandomPictureDesign, {}});
    // The list model above was connected first: the view has followed a
    // move before anyone hears of the entry.
    connect(lookupRows, &Dataset::dataChanged, this,
            [this] { Q_EMIT currentEntryChanged(currentEntry()); });
    connect(lookupRows, &Dataset::rowsReset, this, &Dictionary::lookupReset);
}

Dictionary::~Dictionary() = default;

QString Dictionary::databasePath(const QString& installPath)
{
    // The file always lies at data/dobravix.data under the installation path, with native
    // separators.
    return QDir::toNativeSeparators(installPath + QStringLiteral("/data/dobravix.data"));
}

Dictionary::CreateResult Dictionary::open()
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
    // The schema is checked only on a file that opened. Either kind of problem closes the
    // connection, so a failed open leaves no handle behind.
    if (!db.open(file))
        problem = db.error();
    else
        problem = missingSchema();
    if (!problem.isEmpty()) {
        db.close();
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

void Dictionary::prepareLookup()
{
    SearchIndex::buildAhead(db.handle());
}

void Dictionary::waitForLookup()
{
    SearchIndex::waitForBuild(db.handle());
}

QString Dictionary::missingSchema()
{
    // Checked once here, so a damaged installation ends the start with one
    // message instead of failing at every query.
    for (const schema::Table& t : schema::tables()) {
        Statement st(db.handle(), QStringLiteral("SELECT name FROM pragma_table_info(?)"));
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
    // configRows stays open afterwards, so a later dataVersionText() reads the same row until
    // closeViews() closes it.
    if (!configRows->open()) return VersionResult::QueryFailed;
    configRows->first();
    if (configRows->isEmpty()) return VersionResult::NoRow;
    bool ok = false;
    // The text is trimmed before toInt, so " 12\n" gives 12 and "12a" gives NotInteger.
    const int v = configRows->fieldByName(schema::versionColumn).trimmed().toInt(&ok);
    if (!ok) return VersionResult::NotInteger;
    *version = v;
    return VersionResult::Ok;
}

std::optional<QList<Entry>> Dictionary::pick(const lookup::Pick& pick)
{
    // pickRows is closed first because opening a Dataset that is already open does nothing, and
    // the new pick would never run.
    pickRows->close();
    pickRows->setPick(pick);
    return readPicked();
}

std::optional<QList<Entry>> Dictionary::pickWithin(const QString& sql, const QVariantList& values)
{
    pickRows->close();
    pickRows->setSql(sql, values);
    return readPicked();
}

std::optional<int> Dictionary::countWithin(const QString& sql, const QVariantList& values)
{
    pickRows->close();
    pickRows->setSql(sql, values);
    if (!pickRows->open()) return std::nullopt;
    // The first column of the first row is the count. An empty result counts as 0, and so does a
    // cell that is not a number.
    const int n = pickRows->isEmpty() ? 0 : pickRows->value(0, 0).toInt();
    pickRows->close();
    return n;
}

std::optional<QList<Entry>> Dictionary::readPicked()
{
    if (!pickRows->open()) return std::nullopt;
    const QStringList names = pickRows->fieldNames();
    QList<Entry> rows;
    rows.reserve(pickRows->recordCount());
    for (int row = 0; row < pickRows->recordCount(); ++row) {
        Entry& e = rows.emplace_back();
        for (int column = 0; column < names.size(); ++column)
            if (QString* field = e.field(names[column])) *field = pickRows->value(row, column);
    }
    // Closing after the read means each pick starts from a closed Dataset.
    pickRows->close();
    return rows;
}

QString Dictionary::dataVersionText() const
{
    return configRows->fieldByName(schema::versionColumn);
}

void Dictionary::openViews()
{
    pictureRows->open();
    favs->open();
    lookupRows->open();
    lookupRows->first();
}

void Dictionary::closeViews()
{
    lookupRows->close();
    favs->close();
    configRows->close();
    pictureRows->close();
}

bool Dictionary::commitPending()
{
    // Having nothing to commit counts as success.
    return !transaction.isActive() || transaction.commit();
}

QString Dictionary::transactionError() const
{
    return transaction.error();
}

bool Dictionary::show(const lookup::Statement& statement)
{
    lookupRows->close();
    lookupRows->setStatement(statement);
    // Closing first makes open() run the new statement, and the list model resets on rowsReset.
    return lookupRows->open();
}

void Dictionary::closeLookup()
{
    lookupRows->close();
}

std::optional<lookup::Query> Dictionary::lookupQuery() const
{
    // A closed lookup reports no query, even if a statement was set earlier.
    if (!lookupRows->isOpen()) return std::nullopt;
    return lookupRows->query();
}

QVariantList Dictionary::lookupValues() const
{
    return lookupRows->isOpen() ? lookupRows->values() : QVariantList();
}

bool Dictionary::isLookupOpen() const
{
    return lookupRows->isOpen();
}

int Dictionary::entryCount() const
{
    return lookupRows->recordCount();
}

int Dictionary::currentRow() const
{
    return lookupRows->currentRow();
}

Entry Dictionary::entryOf(const Dataset& query, int row)
{
    Entry e;
    // An out-of-range row, such as -1 on an empty result, gives an empty Entry.
    if (row < 0 || row >= query.recordCount()) return e;
    const QStringList names = query.fieldNames();
    for (int column = 0; column < names.size(); ++column)
        if (QString* field = e.field(names[column])) *field = query.value(row, column);
    return e;
}

Entry Dictionary::currentEntry() const
{
    return entryOf(*lookupRows, lookupRows->currentRow());
}

Entry Dictionary::entryAt(int row) const
{
    return entryOf(*lookupRows, row);
}

void Dictionary::nextEntry()
{
    lookupRows->next();
}

void Dictionary::previousEntry()
{
    lookupRows->prior();
}

bool Dictionary::moveToRow(int row)
{
    return lookupRows->moveTo(row);
}

bool Dictionary::locate(const QString& column, const QString& value)
{
    return lookupRows->locate(column, value);
}

bool Dictionary::anyRow(const lookup::Statement& statement)
{
    return SearchIndex::anyRow(db.handle(), statement);
}

QStringList Dictionary::suggestions(const QString& typed, lookup::SuggestFrom from, int count)
{
    return SearchIndex::suggestions(db.handle(), typed, from, count);
}

Entry Dictionary::randomPictureEntry()
{
    pictureRows->close();
    pictureRows->setStatement({lookup::Query::RandomPicture, {}});
    pictureRows->open();
    // An empty draw leaves the current row at -1, which gives an empty Entry. The Entry is copied
    // out before close() drops the rows it was read from.
    const Entry e = entryOf(*pictureRows, pictureRows->currentRow());
    pictureRows->close();
    return e;
}
