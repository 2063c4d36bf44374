#pragma once

#include "entrykey.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// The "Recentes" list: the last entries viewed, newest first, each once, kept
// in a file of the user's own data folder (beside the study file), never in
// the installation or the dictionary, so an update of either leaves it alone.
//
// Showing entries one after the other (a search runs at every keystroke)
// would rewrite the file as often; a change is written once the list has
// been quiet for saveDelayMs, and at once by save() or when the list goes.
// The file is replaced whole (written beside it, then renamed), so a crash
// leaves the old list or the new one. A file that cannot be read as a list
// is ignored and replaced at the next change.
class RecentEntries : public QObject
{
    Q_OBJECT
public:
    static constexpr int capacity = 50;
    static constexpr int saveDelayMs = 1500;
    // Larger than any list this class writes; a larger file is not a list.
    static constexpr qint64 maxFileBytes = 256 * 1024;

    explicit RecentEntries(QString file = defaultPath(), QObject* parent = nullptr);
    // Writes a change not yet written.
    ~RecentEntries() override;

    // recentes.json in the user's data folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();
    QString fileName() const { return file; }

    enum class Loaded
    {
        Read,    // the file's list, in its order
        Missing, // no file yet: an empty list
        Damaged  // not a list: an empty one, replaced at the next change
    };
    // Reads the file, replacing the list in memory.
    Loaded load();

    // The entry viewed now goes first (from wherever it was); the oldest
    // beyond capacity go. An empty key is no entry.
    void add(const EntryKey& key);
    void remove(const EntryKey& key);
    void clear();
    const QList<EntryKey>& entries() const { return list; }

    // Writes the list now. False when the folder or the file could not be
    // written (the list stays in memory, and the next change tries again).
    bool save();
    bool hasUnsavedChange() const { return unsaved; }

Q_SIGNALS:
    void changed();

private:
    void changedNow();

    QString file;
    QList<EntryKey> list;
    QTimer quiet;
    bool unsaved = false;
};
