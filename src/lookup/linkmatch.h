#pragma once

#include <QString>
#include <utility>
#include <vector>

// The linked terms of a definition: each phrase that is itself the headword
// of an entry of the dictionary, so that the entry can be reached from it.
//
// - A phrase is a run of whole words of the definition (a word is a run of
//   letters, digits and combining marks: "viga" never matches inside
//   "vigas" nor "viga" inside "sobreviga"), from the start of its first word
//   to the end of its last, with what lies between them.
// - It names an entry when it reads as the entry's headword (nome) once both
//   are folded as the forgiving search folds them (no accents, no case, no
//   blanks, hyphens or apostrophes): "caixa d'água", "Caixa d’Agua" and
//   "caixa-dagua" all name "Caixa d'água". Punctuation between the words
//   counts: "viga, pilar" does not name "Viga pilar".
// - Where phrases of different lengths start at a word, the longest wins and
//   the words it covers are not looked at again.
// - The entry's own headword is never a link (nor a phrase that reads as
//   it), and each entry is linked at its first phrase only.
// - A phrase of more than maxLinkWords words is not looked for.
// - Of entries whose headwords read alike, the first in the list's order
//   (slug order) is the one named.
namespace lookup {

constexpr int maxLinkWords = 16;

struct Link
{
    int start = 0;  // in the definition, UTF-16 units (QString positions)
    int length = 0; // likewise
    qint64 rowid = 0;
    QString slug; // the entry named ("" for NULL)
    bool operator==(const Link&) const = default;
};

// The words of a text as the links see them: [start, end) in UTF-16 units.
std::vector<std::pair<int, int>> linkWords(const QString& text);

} // namespace lookup
