/*
 * Keeps the steps in one list with an index to the current step; -1 means nothing has been shown
 * yet, so back and forward both report none.
 */
#include "history.h"

void History::visit(const EntryKey& key)
{
    if (key.isEmpty()) return;
    if (position >= 0 && steps.at(position) == key) return;
    // Drops the steps ahead of the current one; at position -1 this empties the list.
    steps.resize(position + 1);
    steps.append(key);
    if (steps.size() > maxSteps) steps.remove(0, steps.size() - maxSteps);
    position = steps.size() - 1;
}

std::optional<EntryKey> History::back()
{
    if (!canGoBack()) return std::nullopt;
    return steps.at(--position);
}

std::optional<EntryKey> History::forward()
{
    if (!canGoForward()) return std::nullopt;
    return steps.at(++position);
}

std::optional<EntryKey> History::current() const
{
    if (position < 0) return std::nullopt;
    return steps.at(position);
}

void History::clear()
{
    steps.clear();
    position = -1;
}
