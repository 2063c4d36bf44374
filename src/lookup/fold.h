#pragma once

#include <QString>
#include <string>
#include <string_view>

struct sqlite3;

// The forgiving form of a text, in which the search compares what the user
// typed with the dictionary when the exact statements find nothing:
//
// - compatibility decomposition (NFKD): ligatures split ("ﬁ" is "fi"),
//   ordinal indicators become letters ("º" is "o", "ª" is "a");
// - combining marks dropped, so accents go whether the text holds "ã" or
//   "a" followed by a combining tilde;
// - case folded for every letter, not only ASCII;
// - blanks, hyphens and apostrophes removed, not turned into one separator:
//   "agua do telhado", "Agua-do-telhado" and "aguadotelhado" all read
//   "aguadotelhado", and "dagua" finds "d'água" (' ’ ‘ ʼ ` are
//   apostrophes; - ‐ ‑ ‒ – — − and the soft hyphen are hyphens; blanks are
//   the characters of code 1 to 32 and Unicode's spaces).
//
// NUL is kept: LIKE ends a text there, in SQLite as in the search index, so
// keeping it makes both read the same folded text. Everything else, the LIKE
// wildcards '%' and '_' included, stays as it is.
//
// The rule works character by character, so a text folds to the folded
// characters one after the other.
namespace textfold {

QString fold(const QString& text);
// The same on UTF-8 bytes; a byte that starts no valid UTF-8 character is
// kept as it is.
std::string foldUtf8(std::string_view bytes);
void appendFoldedUtf8(std::string_view bytes, std::string* out);

// obravix_fold(x) on the connection: x folded (NULL stays NULL), for the
// forgiving statements when they run in SQLite.
bool registerSqlFunction(sqlite3* db);

} // namespace textfold
