#pragma once

#include "entrykey.h"

#include <QList>
#include <optional>

// The back and forward steps through the entries shown, as in a browser.
// The window records every entry it shows with visit(); back() and forward()
// name the entry to show next, which the window then shows and records like
// any other: being the current step already, it adds nothing.
class History
{
public:
    // The oldest steps go beyond this, so a long session stays small.
    static constexpr int maxSteps = 1000;

    // The entry now shown. The current entry again is no new step; after
    // going back, a new entry drops the steps ahead. An empty key (nothing
    // shown) is no step.
    void visit(const EntryKey& key);

    bool canGoBack() const { return position > 0; }
    bool canGoForward() const { return position + 1 < steps.size(); }
    // The entry a step back (forward) and that step taken; nothing when there
    // is none.
    std::optional<EntryKey> back();
    std::optional<EntryKey> forward();

    std::optional<EntryKey> current() const;
    const QList<EntryKey>& all() const { return steps; }
    qsizetype currentIndex() const { return position; }
    void clear();

private:
    QList<EntryKey> steps;
    qsizetype position = -1;
};
