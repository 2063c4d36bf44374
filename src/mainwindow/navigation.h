#pragma once

#include "history/entrykey.h"
#include "history/history.h"

#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QListWidget;
class QListWidgetItem;
class RecentEntries;

// Decides which of the entries the window shows count as viewed, and keeps
// them: the back and forward steps of the session and the "Recentes" list.
//
// The current entry moves more often than a user views entries: one action
// may move it twice (the whole list opened, then the entry located in it),
// and typing in the search box moves it at every key. So a move is noted,
// and decided once the action that made it is over: an entry the keyboard
// reached (a key in the search box or the entry list) is recorded when the
// keys have been quiet for settleMs, any other at once. Whatever is still
// waiting is recorded before a step back or forward, before the list opens
// and when the window closes. Nothing is recorded while the home panel
// covers the entry.
class EntryRecorder final : public QObject
{
    Q_OBJECT
public:
    static constexpr int settleMs = 1000;

    // entryShown: whether the entry panel is the one the user sees.
    EntryRecorder(RecentEntries* recent, std::function<bool()> entryShown,
                  QObject* parent = nullptr);

    // The current entry moved (to nothing, for an empty key).
    void entryChanged(const EntryKey& key);
    // A key went to a control whose keys move the current entry.
    void keyPressed();
    // Records the entry still waiting, if any.
    void flush();
    // Forgets the entry waiting (the move was not the user's).
    void dropPending();

    History& history() { return steps; }
    RecentEntries& recent() { return *recentList; }
    // Whether an entry waits for the keys to be quiet.
    bool isSettling() const { return settle.isActive(); }

private:
    void decide();
    void record();

    History steps;
    RecentEntries* recentList;
    std::function<bool()> entryShown;
    EntryKey pending;
    bool hasPending = false;
    bool byKeyboard = false;
    QTimer decideSoon; // after the action that moved the entry
    QTimer settle;     // after the last key
};

// The "Recentes" list as it drops from the tool bar: the entries viewed,
// newest first. A click or Enter on one chooses it; Escape, or a click
// elsewhere, closes the list.
class RecentEntriesPopup final : public QFrame
{
    Q_OBJECT
public:
    explicit RecentEntriesPopup(QWidget* parent);

    void setEntries(const QList<EntryKey>& keys);
    // Opens under anchor, its right edge on the anchor's when there is no
    // room to the right, with the keyboard on the newest entry.
    void popUpBelow(QWidget* anchor);
    QListWidget* list() const { return items; }

Q_SIGNALS:
    void chosen(const EntryKey& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void choose(QListWidgetItem* item);

    QListWidget* items;
    // The keyboard goes back where it was (the search box, mostly) when the
    // list closes, however it closes.
    QPointer<QWidget> focusBefore;
};
