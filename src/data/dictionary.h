#pragma once

#include "database.h"
#include "dataset.h"
#include "entry.h"
#include "lookup/pick.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>

// A changing statement with its bound values.
struct SqlChange
{
    QString sql;
    QVariantList values;
};

// The data module: the connection to the dictionary, its one transaction and
// the five named queries every window goes through.
class Dictionary : public QObject
{
    Q_OBJECT
public:
    explicit Dictionary(QObject* parent = nullptr);
    ~Dictionary() override;

    enum class CreateResult
    {
        Ok,
        NoPath,
        DatabaseUnusable
    };
    // Reads the install path from the settings and opens the database. On
    // failure the user has already been told why.
    CreateResult DataModuleCreate();

    QString installPath() const { return path; }
    // The database of an installation folder, joined with the platform's separator.
    static QString databasePath(const QString& installPath);

    // Closes the query, replaces its statement, reopens it.
    bool rerun(Dataset* query, const QString& sql, const QVariantList& values = {});
    bool rerun(Dataset* query, const lookup::Statement& statement);
    // Changes to the favourites, each committed at once so nothing waits for
    // a later commit, then the current favourites shown again. Adding
    // keeps an entry that is already a favourite once.
    struct Favorite
    {
        QString nome, slug, significado;
    };
    bool addFavorites(const QList<Favorite>& favorites);
    bool addFavorite(const Favorite& favorite) { return addFavorites({favorite}); }
    // Every favourite with this term goes, homonyms included.
    bool deleteFavorite(const QString& nome);
    bool clearFavorites();

    // Starts building the lookup's index on a thread of its own, so that it is
    // ready, or nearly, when the first lookup statement runs; waitForLookup()
    // waits until it is. Changes to the favourites wait for it themselves (it
    // holds a read lock on the file while it runs).
    void prepareLookup();
    void waitForLookup();

    // Reads the installed data version from the config query (left open).
    enum class VersionResult
    {
        Ok,
        NoRow,
        NotInteger,
        QueryFailed
    };
    VersionResult readDataVersion(int* version);

    // The quiz's random picks, each row an entry with the columns the pick
    // reads, in the order drawn; nothing when the statement failed (the user
    // has been told). Over the whole dictionary the search index draws it.
    std::optional<QList<Entry>> pick(const lookup::Pick& pick);
    // A pick the quiz's rules wrote for a part of the dictionary (a theme, the
    // favourites), with its bound values; SQLite runs it as written.
    std::optional<QList<Entry>> pickWithin(const QString& sql, const QVariantList& values);
    // A count the quiz's rules wrote: the first column of its one row.
    std::optional<int> countWithin(const QString& sql, const QVariantList& values);

    Database SQLite3Connection1;
    Transaction SQLTransaction1{SQLite3Connection1};
    Dataset* SQLQuery1;
    Dataset* SQLQuery2;
    Dataset* SQLQuery3;
    Dataset* SQLQuery4;
    Dataset* SQLQuery5;

private:
    // Empty when every table and column the program reads is there.
    QString missingSchema();
    bool changeFavorites(const QList<SqlChange>& changes);
    // The rows of the open pick query, each as an entry; the query is closed.
    std::optional<QList<Entry>> readPicked();

    QString path;
};
