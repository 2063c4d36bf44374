#pragma once

#include "schedule.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

struct sqlite3;

// The user's own study file: a small SQLite database, apart from the
// installed files and from the dictionary, so that an update of either
// leaves it alone. It keeps each quiz run, each answer (committed as it is
// given) and where each term missed stands in the review's boxes.
namespace study {

// A term in the review, with what its question needs: the term (nome) and the
// value of its kind's prompt column as they were asked.
struct DueTerm
{
    int kind = 0;
    QString term;
    QString value;
    int box = 1;
};

// The share of right answers of one kind in one run.
struct RunShare
{
    qint64 run = 0;
    // The run's day: the chart names days, and a date reads many times
    // quicker than a local date and time.
    QDate day;
    int kind = 0;
    int answered = 0;
    int right = 0;
};

struct Missed
{
    QString term;
    int misses = 0;
};

// One answer with its run, as the CSV lists it.
struct HistoryRow
{
    QDateTime at;
    int kind = 0;
    int questions = 0;
    bool review = false;
    QString term;
    bool right = false;
};

class StudyFile
{
public:
    // estudo.sqlite in the user's data folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();

    explicit StudyFile(QString path);
    ~StudyFile();
    StudyFile(const StudyFile&) = delete;
    StudyFile& operator=(const StudyFile&) = delete;

    enum class Opened
    {
        Ok,
        // The file was damaged or unreadable: it was kept aside (keptAside())
        // and a new one started.
        Replaced,
        // Not even a new file could be made there: answers live in memory
        // until the program ends.
        InMemory
    };
    // Opens the file, or starts it; a damaged one is set aside.
    Opened open();
    bool isOpen() const { return db != nullptr; }
    QString path() const { return file; }
    QString keptAside() const { return aside; }

    // What happened to the file that the user has not yet been told, said in
    // Portuguese; empty when nothing did. Taking it clears it.
    QString takeNotice();

    // A run begins: its id, or 0 when it could not be kept.
    qint64 startRun(const QDateTime& at, int kind, int questions, bool review);
    // One answer, committed with its move in the boxes before this returns.
    bool recordAnswer(qint64 run, int kind, const QString& term, const QString& value, bool right,
                      const QDate& today);

    int dueCount(const QDate& today);
    // The terms due on or before today, those waiting longest first.
    QList<DueTerm> due(const QDate& today, int limit = 1000);
    // Where a term stands in the boxes; none when it is not in the review.
    std::optional<Placement> placement(int kind, const QString& term);

    // Per run and kind, in time order: the chart's points.
    QList<RunShare> shares();
    // The terms missed most often, most first (ties by term).
    QList<Missed> mostMissed(int count = 10);
    // Every answer with its run, in the order given.
    QList<HistoryRow> history();

private:
    bool openAt(const QString& name);
    bool setAside();
    void openInMemory();
    void close();
    // Runs a changing statement; on a damaged file, sets it aside, starts a
    // new one and tries once more.
    bool change(const QList<std::pair<QString, QVariantList>>& statements);
    bool changeOnce(const QList<std::pair<QString, QVariantList>>& statements, int* code);

    QString file;
    QString aside;
    QString notice;
    sqlite3* db = nullptr;
};

} // namespace study
