#pragma once

#include "database.h"
#include "entry.h"
#include "lookup/lookupsql.h"
#include "lookup/pick.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class Dataset;
class DatasetColumnModel;
class Favorites;

// The dictionary as a service: the connection to its database and the one
// transaction, the rows of the current lookup shown as a list with the
// current entry as a value, the "Você sabia?" picks, the quiz's picks and
// the data version. The statements behind it are its own; windows ask for
// values and never hold a query.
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
    CreateResult open();

    QString installPath() const { return path; }
    // The database of an installation folder, joined with the platform's separator.
    static QString databasePath(const QString& installPath);

    // The user's favourites, over the same connection.
    Favorites& favorites() { return *favs; }

    // Starts building the lookup's index on a thread of its own, so that it is
    // ready, or nearly, when the first lookup statement runs; waitForLookup()
    // waits until it is. Changes to the favourites wait for it themselves (it
    // holds a read lock on the file while it runs).
    void prepareLookup();
    void waitForLookup();

    // Reads the installed data version from the configuration table.
    enum class VersionResult
    {
        Ok,
        NoRow,
        NotInteger,
        QueryFailed
    };
    VersionResult readDataVersion(int* version);
    // The stored version as text, as it was read (also when it is no number).
    QString dataVersionText() const;

    // Opens what the main window shows when it appears (the home picture's
    // first draw, the favourites, the whole list on its first entry); closes
    // it all again when the window goes.
    void openViews();
    void closeViews();
    // Commits a transaction still open; false (and the reason in
    // transactionError) when that fails.
    bool commitPending();
    QString transactionError() const;

    // ---- The lookup: the rows the entry list shows and its current entry.
    // Replaces the rows with those of a lookup; a failing statement has been
    // reported and leaves the list empty.
    bool show(const lookup::Statement& statement);
    // Drops the rows (a search about to run clears the list first).
    void closeLookup();
    // The list as the view shows it: one column, its selection kept in step
    // with the current entry both ways.
    DatasetColumnModel* entryList() const { return entries; }
    // The lookup shown, by name with its values (none while the list is closed).
    std::optional<lookup::Query> lookupQuery() const;
    QVariantList lookupValues() const;
    bool isLookupOpen() const;
    int entryCount() const;
    bool hasNoEntries() const { return entryCount() == 0; }
    // -1 when no entry is shown.
    int currentRow() const;
    Entry currentEntry() const;
    Entry entryAt(int row) const;
    void nextEntry();     // stays on the last
    void previousEntry(); // stays on the first
    bool moveToRow(int row);
    // Moves to the first row whose column reads value exactly; false and no move otherwise.
    bool locate(const QString& column, const QString& value);
    // Whether a lookup statement would find any row, without showing it.
    bool anyRow(const lookup::Statement& statement);
    // Terms close to a text no lookup found.
    QStringList suggestions(const QString& typed, lookup::SuggestFrom from, int count);

    // One random entry with a picture for "Você sabia?".
    Entry randomPictureEntry();

    // The quiz's random picks, each row an entry with the columns the pick
    // reads, in the order drawn; nothing when the statement failed (the user
    // has been told). Over the whole dictionary the search index draws it.
    std::optional<QList<Entry>> pick(const lookup::Pick& pick);
    // A pick the quiz's rules wrote for a part of the dictionary (a theme, the
    // favourites), with its bound values; SQLite runs it as written.
    std::optional<QList<Entry>> pickWithin(const QString& sql, const QVariantList& values);
    // A count the quiz's rules wrote: the first column of its one row.
    std::optional<int> countWithin(const QString& sql, const QVariantList& values);

    // The connection, for the services over it and for tests and benchmarks
    // that measure statements apart from any window.
    Database& database() { return db; }

Q_SIGNALS:
    // The entry list moved to another entry, or its rows were replaced
    // (an empty entry when nothing is shown).
    void currentEntryChanged(const Entry& entry);
    // The list's rows were replaced or dropped.
    void lookupReset();

private:
    // Empty when every table and column the program reads is there.
    QString missingSchema();
    // The rows of the open pick query, each as an entry; the query is closed.
    std::optional<QList<Entry>> readPicked();
    static Entry entryOf(const Dataset& query, int row);

    Database db;
    Transaction transaction{db};
    Dataset* lookupRows;
    Dataset* configRows;
    Dataset* pictureRows;
    Dataset* pickRows;
    DatasetColumnModel* entries;
    Favorites* favs;
    QString path;
};
