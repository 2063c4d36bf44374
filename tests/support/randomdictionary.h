#pragma once

#include <QString>
#include <QStringList>

class Database;

// Random dictionaries for the tests that compare the index's answers with
// SQLite's: one seeded generator, each test giving its own mix. The same mix
// always writes the same rows.
namespace testsupport {

// How one text column is filled: a share of NULL, a share of empty texts and,
// in the rest of the rows, random text.
struct TextMix
{
    int nullPercent = 0;
    int emptyPercent = 0;
    // A text is 1..maxWords words, each of 1..maxPieces pieces of the mix
    // (or one word of the vocabulary, when the column has one).
    int maxWords = 1;
    int maxPieces = 3;
    QStringList vocabulary;
    // Share of the texts that end in a digit, so equal words repeat apart.
    int digitPercent = 0;
    // Share of the texts that are two joined by ", ", as synonyms are written.
    int pairPercent = 0;
};

// A column left empty in every row.
inline TextMix emptyColumn()
{
    TextMix m;
    m.emptyPercent = 100;
    return m;
}

struct DictionaryMix
{
    int entries = 0;
    unsigned seed = 0;
    // What words are made of, and what stands between the words of a text.
    QStringList pieces;
    QStringList blanks = {QStringLiteral(" ")};

    TextMix term;
    // Share of terms with one or two blanks after them, and (half as many)
    // one before.
    int oddBlanksPercent = 0;

    // The slug is the term's (small letters, blanks as hyphens, no
    // apostrophes), or "eN" for the Nth entry; then some are odd.
    bool numberedSlugs = false;
    int slugAsTermPercent = 0; // the term itself, capitals and accents
    int slugRandomPercent = 0; // an unrelated word
    int slugSharedPercent = 0; // one slug many rows share ("igual")
    int slugEmptyPercent = 0;
    int slugNullPercent = 0;

    // Without random definitions, the Nth is "Definição número N.".
    bool randomDefinitions = false;
    TextMix definition;
    TextMix synonyms = emptyColumn();
    TextMix english = emptyColumn();

    // The theme is "concreto", or one of the program's themes; some are odd
    // ("concreto " and "Concreto").
    bool allThemes = false;
    int themeNullPercent = 0;
    int themeEmptyPercent = 0;
    int themeOddPercent = 0;

    // Pictures are named for the slug; the rest are empty, NULL or a blank.
    int picturePercent = 0;
    int pictureNullPercent = 0;
    int pictureBlankPercent = 0;

    // Share of entries followed by a second one with the same slug, synonyms
    // and English (groups of rows with one sort key).
    int twinPercent = 0;
};

// Creates the tables in DB and writes the mix's entries in one transaction;
// the entry's number (copyright) is its order, "Nb" for the Nth one's twin.
// False when a statement fails, with the database's error in ERROR.
bool writeRandomDictionary(Database& db, const DictionaryMix& mix, QString* error = nullptr);

} // namespace testsupport
