#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Database;
class Dataset;
class DatasetColumnModel;
class Transaction;

// The user's favourites as a service: the list (in the order the view shows
// it, with its selection), add, remove, clear, and the backup written before
// an update. Every change is committed at once, so nothing waits for a later
// commit, and the list is read again.
class Favorites : public QObject
{
    Q_OBJECT
public:
    struct Favorite
    {
        QString nome, slug, significado;
        bool operator==(const Favorite&) const = default;
    };

    // waitForLookup holds changes back while the lookup's index is built (it
    // holds a read lock on the file).
    Favorites(Database& db, Transaction& transaction, std::function<void()> waitForLookup,
              QObject* parent = nullptr);
    ~Favorites() override;

    bool open();
    void close();
    bool isOpen() const;
    // The list as the view shows it, its selection kept in step with the
    // selected favourite both ways.
    DatasetColumnModel* list() const { return model; }
    int count() const;
    bool isEmpty() const { return count() == 0; }
    // The selected favourite's row; -1 with none.
    int selectedRow() const;
    // The selected favourite; empty fields with none.
    Favorite selected() const;
    // Every favourite, in the list's order, without moving the selection.
    QList<Favorite> all() const;
    void selectFirst();
    void selectNext();

    // Adding keeps an entry that is already a favourite once.
    bool add(const QList<Favorite>& favorites);
    bool add(const Favorite& favorite) { return add(QList<Favorite>{favorite}); }
    // Every favourite with this term goes, homonyms included.
    bool remove(const QString& nome);
    bool clear();
    // The favourites in the backup's documented form; an empty list writes
    // no file. The file appears whole or not at all.
    bool writeBackup(const QString& fileName) const;

Q_SIGNALS:
    // Another favourite was selected, or the list was read again.
    void selectionChanged();

private:
    struct Change;
    bool change(const QList<Change>& changes);

    Database& db;
    Transaction& transaction;
    std::function<void()> waitForLookup;
    Dataset* rows;
    DatasetColumnModel* model;
};
