/*
 * Keeps the user's favourites in one Dataset that is both the list the view shows and the
 * statement runner for changes. Reads such as count, selected and all go straight to the open
 * rows, and any dataChanged on them is passed on as selectionChanged. Every change goes through
 * change(). That method calls waitForLookup, runs each statement in the shared transaction,
 * commits or rolls back, and reads the list again. The backup walks all() and writes one line per
 * favourite.
 */
#include "favorites.h"

#include "database.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "favoritesbackup.h"
#include "platform/platform.h"
#include "schema/schema.h"

#include <QSaveFile>
#include <QVariantList>

struct Favorites::Change
{
    QString sql;
    QVariantList values;
};

Favorites::Favorites(Database& db, Transaction& transaction, std::function<void()> waitForLookup,
                     QObject* parent)
    : QObject(parent), db(db), transaction(transaction), waitForLookup(std::move(waitForLookup)),
      rows(new Dataset(db, QStringLiteral("favorites"), this)),
      model(new DatasetColumnModel(rows, QStringLiteral("nome"), this))
{
    // Until the first change the list is read with listAtStart(); change() switches it to list()
    // for good.
    rows->setSql(schema::favorites::listAtStart());
    connect(rows, &Dataset::dataChanged, this, &Favorites::selectionChanged);
}

Favorites::~Favorites() = default;

bool Favorites::open()
{
    return rows->open();
}

void Favorites::close()
{
    rows->close();
}

bool Favorites::isOpen() const
{
    return rows->isOpen();
}

int Favorites::count() const
{
    return rows->recordCount();
}

int Favorites::selectedRow() const
{
    return rows->currentRow();
}

Favorites::Favorite Favorites::selected() const
{
    return {rows->fieldByName(QStringLiteral("nome")), rows->fieldByName(QStringLiteral("slug")),
            rows->fieldByName(QStringLiteral("significado"))};
}

QList<Favorites::Favorite> Favorites::all() const
{
    const int nome = rows->fieldIndex(QStringLiteral("nome"));
    const int slug = rows->fieldIndex(QStringLiteral("slug"));
    const int significado = rows->fieldIndex(QStringLiteral("significado"));
    QList<Favorite> out;
    out.reserve(rows->recordCount());
    for (int row = 0; row < rows->recordCount(); ++row)
        out.append({rows->value(row, nome), rows->value(row, slug), rows->value(row, significado)});
    return out;
}

void Favorites::selectFirst()
{
    rows->first();
}

void Favorites::selectNext()
{
    rows->next();
}

bool Favorites::add(const QList<Favorite>& favorites)
{
    QList<Change> inserts;
    inserts.reserve(favorites.size());
    for (const Favorite& f : favorites)
        inserts.append({schema::favorites::add(), {f.nome, f.slug, f.significado}});
    return change(inserts);
}

bool Favorites::remove(const QString& nome)
{
    return change({{schema::favorites::remove(), {nome}}});
}

bool Favorites::clear()
{
    return change({{schema::favorites::clear(), {}}});
}

bool Favorites::writeBackup(const QString& fileName) const
{
    // Returns true without creating a file, so an empty list leaves any earlier backup as it was.
    if (isEmpty()) return true;
    QSaveFile file(fileName);
    // After a failed write the loop stops and commit is skipped, so QSaveFile discards its
    // temporary file and the target is untouched.
    bool ok = file.open(QIODevice::WriteOnly);
    for (const Favorite& f : all()) {
        if (!ok) break;
        ok = file.write(favoritesbackup::line({f.nome, f.slug, f.significado})) >= 0;
    }
    return ok && file.commit();
}

bool Favorites::change(const QList<Change>& changes)
{
    waitForLookup();
    // The same Dataset runs each change statement, so the list is closed first and opened again at
    // the end.
    rows->close();
    bool ok = transaction.start();
    for (const Change& c : changes) {
        if (!ok) break;
        rows->setSql(c.sql, c.values);
        ok = rows->exec();
    }
    if (ok) {
        ok = transaction.commit();
        if (!ok)
            platform::current().message(QStringLiteral("Erro"),
                                        QStringLiteral("Erro no banco de dados: ") +
                                            transaction.error(),
                                        platform::Icon::Error);
    }
    // Rolls back after a failed start, statement or commit; only a failed commit shows a message
    // here.
    if (!ok) transaction.rollback();
    rows->setSql(schema::favorites::list());
    // False also when the changes committed but the list could not be read again.
    return rows->open() && ok;
}
