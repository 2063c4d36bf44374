// The linked terms on the index: a table of the folded terms, made with the
// index, through which each phrase of a definition is looked up whole.

#include "fold.h"
#include "linkmatch.h"
#include "searchindex.h"

#include <QStringView>
#include <algorithm>
#include <bit>

namespace lookup {

// Splits text into word spans [start, end) counted in UTF-16 units, a word being a run of letters,
// digits or combining marks. A valid surrogate pair is read as one code point, so a letter outside
// the BMP stays inside its word. For example, "a-bc" gives {0,1} and {2,4}.
std::vector<std::pair<int, int>> linkWords(const QString& text)
{
    std::vector<std::pair<int, int>> words;
    const qsizetype n = text.size();
    int start = -1;
    for (qsizetype i = 0; i < n;) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        // An unpaired high surrogate is tested as a code point of its own.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
            width = 2;
        }
        const bool inWord = QChar::isLetterOrNumber(c) || QChar::isMark(c);
        if (inWord && start < 0) start = int(i);
        if (!inWord && start >= 0) {
            words.push_back({start, int(i)});
            start = -1;
        }
        i += width;
    }
    // A word running to the end of the text is closed at n.
    if (start >= 0) words.push_back({start, int(n)});
    return words;
}

} // namespace lookup

namespace {

size_t hashOf(std::string_view v)
{
    return std::hash<std::string_view>()(v);
}

} // namespace

// Builds an open-addressed table of the folded terms. Capacity is a power of two, at least 16 and
// at least twice the row count (20 rows give 64), so a mask can stand in for a modulo and the
// table is never more than half full. Each slot holds position + 1, with 0 meaning empty, and
// collisions probe linearly.
void SearchIndex::buildLinks()
{
    const size_t n = rowid->size();
    headwordSlots.clear();
    headwordWords = 0;
    // The table is left empty and headwordWords left at 0, so linksIn finds no links.
    if (nulInside[Nome]) return; // a term read up to a NUL is not the whole term
    size_t capacity = 16;
    while (capacity < 2 * n)
        capacity *= 2;
    headwordSlots.assign(capacity, 0);
    const size_t mask = capacity - 1;
    for (size_t i = 0; i < n; ++i) {
        const std::string_view term = foldedOf(Nome, i);
        // Empty terms are never stored, and headwordOf rejects them too.
        if (term.empty()) continue;
        for (size_t slot = hashOf(term) & mask;; slot = (slot + 1) & mask) {
            const uint32_t held = headwordSlots[slot];
            if (held == 0) {
                headwordSlots[slot] = uint32_t(i + 1); // the first in slug order
                break;
            }
            // A repeated folded term keeps the earlier position, so lookups land on the first one
            // in slug order.
            if (foldedOf(Nome, held - 1) == term) break;
        }
    }
    // This caps how many words linksIn joins into one phrase.
    headwordWords = lookup::maxLinkWords;
}

// Follows the same probe sequence as buildLinks. An empty slot ends the search with -1, and since
// the table is at most half full, one is always reached.
long SearchIndex::headwordOf(std::string_view folded) const
{
    if (headwordSlots.empty() || folded.empty()) return -1;
    const size_t mask = headwordSlots.size() - 1;
    for (size_t slot = hashOf(folded) & mask;; slot = (slot + 1) & mask) {
        const uint32_t held = headwordSlots[slot];
        if (held == 0) return -1;
        if (foldedOf(Nome, held - 1) == folded) return long(held - 1);
    }
}

size_t SearchIndex::linkMemoryBytes() const
{
    return headwordSlots.capacity() * sizeof(uint32_t);
}

// Walks the words greedily. From each word the phrase grows a word at a time, up to headwordWords
// words, and the longest phrase naming an entry wins. Scanning then resumes after that phrase.
// With no match, it moves on by a single word.
std::vector<lookup::Link> SearchIndex::linksIn(const QString& definition,
                                               const QString& headword) const
{
    std::vector<lookup::Link> links;
    if (headwordSlots.empty()) return links;
    const QByteArray ownUtf8 = headword.toUtf8();
    // The headword is folded the same way so that an entry is never linked to itself.
    const std::string own =
        textfold::foldUtf8(std::string_view(ownUtf8.constData(), size_t(ownUtf8.size())));
    const std::vector<std::pair<int, int>> words = lookup::linkWords(definition);
    std::vector<long> linked;
    std::string phrase, found;
    for (size_t i = 0; i < words.size();) {
        // The longest phrase from this word that names an entry.
        phrase.clear();
        long target = -1;
        size_t last = i;
        int from = words[i].first;
        for (size_t j = i; j < words.size() && int(j - i) < headwordWords; ++j) {
            // The piece runs from the end of the previous word, so the separators are folded into
            // the phrase along with the words.
            const QByteArray piece =
                QStringView(definition).mid(from, words[j].second - from).toUtf8();
            textfold::appendFoldedUtf8(std::string_view(piece.constData(), size_t(piece.size())),
                                       &phrase);
            from = words[j].second;
            const long at = headwordOf(phrase);
            if (at >= 0) {
                target = at;
                last = j;
                found = phrase;
            }
        }
        if (target < 0) {
            ++i;
            continue;
        }
        // Even when the phrase is skipped, as the entry itself or an already-linked target, i
        // still jumps past it. Only the first mention of each target is linked.
        if (found != own && std::find(linked.begin(), linked.end(), target) == linked.end()) {
            linked.push_back(target);
            const std::string_view slug = exactText(Slug, size_t(target));
            // Start and length are in UTF-16 units of definition.
            links.push_back({words[i].first, words[last].second - words[i].first,
                             (*rowid)[size_t(target)],
                             QString::fromUtf8(slug.data(), qsizetype(slug.size()))});
        }
        i = last + 1;
    }
    return links;
}

std::vector<lookup::Link> SearchIndex::links(sqlite3* db, const QString& definition,
                                             const QString& headword)
{
    const SearchIndex* index = of(db);
    // When the table cannot be answered from memory, or no index was built, there are no links.
    return index ? index->linksIn(definition, headword) : std::vector<lookup::Link>();
}
