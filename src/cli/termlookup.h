#pragma once

#include "data/entry.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

struct sqlite3;

// "obravix --procurar TERMO": one entry of the dictionary printed as text,
// without a window or a display.
namespace termlookup {

// Which entry a term finds, the first of these that finds one (each in the
// order of the entry list, by slug):
enum class Match
{
    Exact,    // the term as it is stored
    Folded,   // the same term, as the forgiving search folds both (accents,
              // case, blanks and hyphens left out)
    Prefix,   // the first that the search box lists for it (term or slug
              // starting with it)
    Forgiving // the first that the forgiving search lists
};

struct Found
{
    std::optional<Entry> entry;
    Match match = Match::Exact;
    // When nothing is found: up to five terms close to it.
    QStringList suggestions;
};

// Looks a term up in an open dictionary; its blanks and control characters
// at either end do not count.
Found find(sqlite3* db, const QString& term);

// The entry as printed: the term, its definition, then its synonyms, English
// term and theme on lines of their own (those left empty are left out).
QString format(const Entry& entry);

// The whole command: opens the dictionary of the installation the settings
// name (or the one beside the program, when they name none) for reading only,
// prints the entry to out, or "Nada encontrado" and the suggestions to err.
// Returns the exit status: 0 found, 1 nothing found, 2 no dictionary.
int run(const QString& term, std::FILE* out, std::FILE* err);

} // namespace termlookup
