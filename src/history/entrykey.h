#pragma once

#include <QString>

// An entry as the history keeps it: its slug and its term, as the dictionary
// stores them. The pair, not the rowid, so that a key stays good across a new
// copy of the dictionary; the term beside the slug tells homonyms apart and
// lets a list show the entry without reading the dictionary.
struct EntryKey
{
    QString slug;
    QString nome;

    bool isEmpty() const { return slug.isEmpty() && nome.isEmpty(); }
    bool operator==(const EntryKey&) const = default;
};
