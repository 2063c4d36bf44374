// The runner: answers a lookup query from the index, in the rows and the
// order SQLite would give. The quiz's picks are in randompick.cpp.

#include "searchindex.h"

#include "fold.h"
#include "lookupsql.h"
#include "searchindexparts.h"
#include "textsort.h"

#include <QRandomGenerator>
#include <array>
#include <bit>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace {

enum class Kind
{
    NameOrSlug,
    Synonyms,
    SynonymsNameOrSlug,
    English,
    Letter,
    Theme,
    All,
    Whole,
    RandomPicture,
    FoldedNameOrSlug,
    FoldedSynonyms,
    FoldedSynonymsNameOrSlug,
    FoldedEnglish,
    Definitions
};

struct Answer
{
    Kind kind;
    int values;
};

// What each query asks of the index. A query added without its answer here
// is a compiler warning, hence a build error.
Answer answerOf(lookup::Query query)
{
    using lookup::Query;
    switch (query) {
    case Query::Prefix:
        return {Kind::NameOrSlug, 2};
    case Query::Synonyms:
        return {Kind::Synonyms, 1};
    case Query::SynonymsContains:
        return {Kind::SynonymsNameOrSlug, 3};
    case Query::English:
        return {Kind::English, 1};
    case Query::Letter:
        return {Kind::Letter, 1};
    case Query::Theme:
        return {Kind::Theme, 1};
    case Query::AllThemes:
        return {Kind::All, 0};
    case Query::WholeList:
    case Query::WholeListPlain:
        return {Kind::Whole, 0};
    case Query::RandomPicture:
    case Query::RandomPictureDesign:
        return {Kind::RandomPicture, 0};
    case Query::FoldedPrefix:
        return {Kind::FoldedNameOrSlug, 2};
    case Query::FoldedSynonyms:
        return {Kind::FoldedSynonyms, 1};
    case Query::FoldedSynonymsContains:
        return {Kind::FoldedSynonymsNameOrSlug, 3};
    case Query::FoldedEnglish:
        return {Kind::FoldedEnglish, 1};
    case Query::Definitions:
        return {Kind::Definitions, 1};
    }
    Q_UNREACHABLE();
    return {Kind::Whole, 0};
}

} // namespace

uint32_t SearchIndex::charBit(unsigned char byte)
{
    // Letters one bit each (folded), then digits, other ASCII and any byte
    // beyond ASCII: a character of the pattern can only be matched by a text
    // character with the same bit.
    if (byte >= 'a' && byte <= 'z') return 1u << (byte - 'a');
    if (byte >= 'A' && byte <= 'Z') return 1u << (byte - 'A');
    if (byte >= '0' && byte <= '9') return 1u << 26;
    return byte < 0x80 ? 1u << 27 : 1u << 28;
}

uint32_t SearchIndex::maskOf(std::string_view text)
{
    // Every text of the table goes through here when the index is built.
    static const std::array<uint32_t, 256> bits = [] {
        std::array<uint32_t, 256> table{};
        for (size_t b = 0; b < table.size(); ++b)
            table[b] = charBit(static_cast<unsigned char>(b));
        return table;
    }();
    uint32_t mask = 0;
    for (const char ch : text) {
        if (ch == 0) break;
        mask |= bits[static_cast<unsigned char>(ch)];
    }
    return mask;
}

SearchIndex::Pattern::Pattern(const QByteArray& pattern) : bytes(pattern)
{
    // An ASCII character of the pattern matches only the same byte (or its
    // case pair) in the text; any other character only a character made of
    // bytes beyond ASCII. Wildcards ask for nothing.
    anything = true;
    int literals = 0;
    for (const char ch : pattern) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0) break;
        if (b == '%') continue;
        anything = false;
        if (b != '_') {
            needs |= charBit(b);
            ++literals;
        } else {
            literals = 2; // '_' asks for a character of its own
        }
    }
    const auto lead = static_cast<unsigned char>(pattern.isEmpty() ? 0 : pattern[0]);
    if (lead != 0 && lead < 0x80 && lead != '%' && lead != '_')
        first = int(sqlitelike::foldAscii(lead));
    // A letter's bit is its own (both cases), and LIKE reads an ASCII byte
    // as itself whatever surrounds it.
    maskDecides = literals == 1 && needs != 0 && (needs & ((1u << 26) - 1)) == needs &&
                  pattern.startsWith('%') && pattern.endsWith('%') && pattern.indexOf('\0') < 0;

    // The pattern as LIKE reads it ends at its first NUL.
    const std::string_view all(bytes.constData(), std::strlen(bytes.constData()));
    size_t i = 0;
    while (i < all.size() && all[i] != '%' && all[i] != '_')
        ++i;
    start = all.substr(0, i);
    startThenAnything = i < all.size() && all.find_first_not_of('%', i) == std::string_view::npos;
    size_t from = 0;
    for (size_t k = 0; k <= all.size(); ++k) {
        if (k == all.size() || all[k] == '%' || all[k] == '_') {
            if (k > from) pieces.push_back(all.substr(from, k - from));
            from = k + 1;
        }
    }
    holdsPiece = pieces.size() == 1 && all.size() == size_t(bytes.size()) &&
                 all.find('_') == std::string_view::npos && all.front() == '%' && all.back() == '%';
}

bool SearchIndex::answers(lookup::Query query, const QVariantList& values)
{
    if (values.size() != answerOf(query).values) return false;
    // Only texts bind as texts; anything else keeps its own comparison rules.
    for (const QVariant& v : values)
        if (v.isNull() || v.typeId() != QMetaType::QString) return false;
    return true;
}

size_t SearchIndex::memoryBytes() const
{
    size_t bytes = rowid->capacity() * sizeof(qint64) + tema.capacity() * sizeof(uint32_t) +
                   temaFew.capacity() + flags.capacity() +
                   (bySinonimos.capacity() + byIngles.capacity()) * sizeof(uint32_t) +
                   text.capacity();
    for (int c = 0; c < textColumns; ++c)
        bytes += (offsets[c].capacity() + masks[c].capacity()) * sizeof(uint32_t);
    for (const auto& [value, id] : temaValues)
        bytes += value.capacity() + sizeof(id) + 32;
    for (const auto& [need, list] : candidateRows)
        bytes += list.bits.capacity() * sizeof(uint64_t) +
                 list.before.capacity() * sizeof(uint32_t) + 32;
    return bytes + foldedMemoryBytes() + lookupMemoryBytes() + linkMemoryBytes();
}

size_t SearchIndex::lookupMemoryBytes() const
{
    if (!listsReady()) return 0;
    size_t bytes = irregular.capacity();
    for (int c = 0; c < textColumns; ++c)
        bytes += irregularItems[c].capacity() * sizeof(uint32_t);
    for (int w = 0; w < 2; ++w)
        bytes += (prefixOrder[w].capacity() + foldedPrefixOrder[w].capacity()) * sizeof(uint32_t);
    for (const TrigramIndex& g : grams)
        bytes += g.memoryBytes();
    for (const TrigramIndex& g : pairs)
        bytes += g.memoryBytes();
    return bytes;
}

bool SearchIndex::run(sqlite3* db, lookup::Query query, const QVariantList& values, Rows* out) const
{
    if (!answers(query, values)) return false;
    const Kind kind = answerOf(query).kind;
    if (kind == Kind::Whole) {
        *out = rowid; // the index's own array, shared
        return true;
    }
    if (kind == Kind::Definitions) return runDefinitions(db, values.first().toString(), out);
    std::vector<QByteArray> bound;
    for (const QVariant& value : values)
        bound.push_back(value.toString().toUtf8());
    // A pattern over the engine's limit is an error there; let it say so.
    if (kind != Kind::Theme) {
        const int limit = sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        for (const QByteArray& p : bound)
            if (p.size() > limit) return false;
    }
    std::vector<Pattern> v;
    for (const QByteArray& b : bound)
        v.emplace_back(b);

    const std::vector<qint64>& rowid = *this->rowid;
    const size_t n = rowid.size();
    std::vector<qint64> rows = results->take();
    auto inSlugOrder = [&](auto keep) { searchindexparts::collectInSlugOrder(rowid, rows, keep); };
    // A column's own order holds its NULL and empty texts first: a pattern
    // that needs a character need not walk them.
    auto inOrderOf = [&](const std::vector<uint32_t>& order, auto keep) {
        searchindexparts::collectInOrderOf(rowid, order, 0, rows, keep);
    };
    auto filledInOrderOf = [&](Column c, const std::vector<uint32_t>& order, const Pattern& p,
                               auto keep) {
        size_t from = 0;
        if (!p.anything) {
            size_t high = order.size();
            while (from < high) {
                const size_t mid = from + (high - from) / 2;
                if (exactText(c, order[mid]).empty())
                    from = mid + 1;
                else
                    high = mid;
            }
        }
        if (p.maskDecides) {
            // One letter: every filled text is read through its mask alone.
            // The places lie in another order than the rows, so each mask
            // and rowid would be a wait for memory; they are asked for some
            // places ahead, in one pass, rather than the whole table read
            // in its own order first.
            constexpr size_t ahead = 16;
            const std::vector<uint32_t>& mask = masks[c];
            for (size_t k = from; k < order.size(); ++k) {
                if (k + ahead < order.size()) {
                    __builtin_prefetch(&mask[order[k + ahead]]);
                    __builtin_prefetch(&rowid[order[k + ahead]]);
                }
                const uint32_t i = order[k];
                if ((mask[i] & p.needs) == p.needs) rows.push_back(rowid[i]);
            }
            return;
        }
        searchindexparts::collectInOrderOf(rowid, order, from, rows, keep);
    };

    // One letter in every condition of a statement in slug order (its scan
    // keeps a row when any condition holds): the masks alone decide, read
    // without a branch, so that the pass over the table is a straight run.
    auto masksDecide = [&](std::initializer_list<Condition> conditions) {
        const uint32_t* mask[3] = {};
        uint32_t need[3] = {};
        size_t k = 0;
        for (const Condition& c : conditions) {
            if (!c.pattern->maskDecides || k == 3) return false;
            mask[k] = c.folded ? foldedMaskAt[c.column] : masks[c.column].data();
            need[k++] = c.pattern->needs;
        }
        // A number, not a bool, so that the conditions join with '|' (no branch).
        auto holdsAt = [&](size_t j, size_t i) {
            return unsigned((mask[j][i] & need[j]) == need[j]);
        };
        if (k == 1)
            inSlugOrder([&](size_t i) { return holdsAt(0, i); });
        else if (k == 2)
            inSlugOrder([&](size_t i) { return holdsAt(0, i) | holdsAt(1, i); });
        else
            inSlugOrder([&](size_t i) { return holdsAt(0, i) | holdsAt(1, i) | holdsAt(2, i); });
        return true;
    };
    // Through the indexes where the patterns select; otherwise a scan.
    auto lookUpOr = [&](std::initializer_list<Condition> conditions, Space space, auto scan) {
        if (lookUp(conditions.begin(), int(conditions.size()), space, rows)) return;
        if (space == Space::Slug && masksDecide(conditions)) return;
        scan();
    };
    switch (kind) {
    case Kind::NameOrSlug:
        lookUpOr({{Nome, false, &v[0]}, {Slug, false, &v[1]}}, Space::Slug, [&] {
            inSlugOrder([&](size_t i) { return like(v[0], Nome, i) || like(v[1], Slug, i); });
        });
        break;
    case Kind::Synonyms:
        lookUpOr({{Sinonimos, false, &v[0]}}, Space::Sinonimos, [&] {
            filledInOrderOf(Sinonimos, bySinonimos, v[0],
                            [&](size_t i) { return like(v[0], Sinonimos, i); });
        });
        break;
    case Kind::SynonymsNameOrSlug:
        lookUpOr({{Sinonimos, false, &v[0]}, {Nome, false, &v[1]}, {Slug, false, &v[2]}},
                 Space::Slug, [&] {
                     inSlugOrder([&](size_t i) {
                         return like(v[0], Sinonimos, i) || like(v[1], Nome, i) ||
                                like(v[2], Slug, i);
                     });
                 });
        break;
    case Kind::English:
        lookUpOr({{Ingles, false, &v[0]}}, Space::Ingles, [&] {
            filledInOrderOf(Ingles, byIngles, v[0],
                            [&](size_t i) { return like(v[0], Ingles, i); });
        });
        break;
    case Kind::Letter:
        lookUpOr({{Slug, false, &v[0]}}, Space::Slug,
                 [&] { inSlugOrder([&](size_t i) { return like(v[0], Slug, i); }); });
        break;
    case Kind::Theme: {
        const auto it =
            temaValues.find(std::string_view(bound[0].constData(), size_t(bound[0].size())));
        if (it != temaValues.end()) {
            const uint32_t id = it->second;
            if (tema.empty())
                inSlugOrder([&](size_t i) { return temaFew[i] == id; });
            else
                inSlugOrder([&](size_t i) { return tema[i] == id; });
        }
        break;
    }
    case Kind::All:
        inSlugOrder([&](size_t i) { return (flags[i] & SlugNotEmpty) != 0; });
        break;
    case Kind::Whole:
        break; // answered above
    case Kind::RandomPicture: {
        size_t count = 0;
        for (uint8_t f : flags)
            count += (f & ImagemNotEmpty) != 0;
        if (count == 0) break;
        size_t pick = size_t(QRandomGenerator::global()->bounded(quint64(count)));
        for (size_t i = 0; i < n; ++i) {
            if ((flags[i] & ImagemNotEmpty) && pick-- == 0) {
                rows.push_back(rowid[i]);
                break;
            }
        }
        break;
    }
    case Kind::FoldedNameOrSlug:
        lookUpOr({{Nome, true, &v[0]}, {Slug, true, &v[1]}}, Space::Slug, [&] {
            inSlugOrder(
                [&](size_t i) { return foldedLike(v[0], Nome, i) || foldedLike(v[1], Slug, i); });
        });
        break;
    case Kind::FoldedSynonyms:
        lookUpOr({{Sinonimos, true, &v[0]}}, Space::Sinonimos, [&] {
            inOrderOf(bySinonimos, [&](size_t i) { return foldedLike(v[0], Sinonimos, i); });
        });
        break;
    case Kind::FoldedSynonymsNameOrSlug:
        lookUpOr({{Sinonimos, true, &v[0]}, {Nome, true, &v[1]}, {Slug, true, &v[2]}}, Space::Slug,
                 [&] {
                     inSlugOrder([&](size_t i) {
                         return foldedLike(v[0], Sinonimos, i) || foldedLike(v[1], Nome, i) ||
                                foldedLike(v[2], Slug, i);
                     });
                 });
        break;
    case Kind::Definitions:
        Q_UNREACHABLE();
        break;
    case Kind::FoldedEnglish:
        lookUpOr({{Ingles, true, &v[0]}}, Space::Ingles, [&] {
            inOrderOf(byIngles, [&](size_t i) { return foldedLike(v[0], Ingles, i); });
        });
        break;
    }
    *out = results->share(std::move(rows));
    return true;
}

bool SearchIndex::holds(const Condition* conditions, int count, size_t row) const
{
    for (int k = 0; k < count; ++k) {
        const Condition& c = conditions[k];
        if (c.folded ? foldedLike(*c.pattern, c.column, row) : like(*c.pattern, c.column, row))
            return true;
    }
    return false;
}

bool SearchIndex::lookUp(const Condition* conditions, int count, Space space,
                         std::vector<qint64>& rows) const
{
    if (!listsReady()) return false;
    // Where each condition's rows come from, decided before anything is
    // read: a pattern too short to select leaves the statement to the scan.
    enum class Source
    {
        Start, // a beginning, in the sorted texts
        Grams, // pieces of three bytes or more, in the trigram lists
        Pairs  // pieces short once folded, by their runs of two bytes in the
               // lists of pairs of the exact texts
    };
    Source sources[3];
    std::vector<uint32_t> keys[3];
    std::string lowered[3];
    std::string folded;
    for (int k = 0; k < count; ++k) {
        const Condition& c = conditions[k];
        const Pattern& p = *c.pattern;
        if (p.anything) return false;
        if (!p.start.empty() && (c.column == Nome || c.column == Slug)) {
            sources[k] = Source::Start;
            for (const char ch : p.start)
                lowered[k].push_back(char(textsort::lowerAscii(static_cast<unsigned char>(ch))));
            continue;
        }
        if (!gramsOf(c.column).ready()) return false;
        // The lists hold the folded texts. A text matching the exact
        // pattern holds each piece, so its folded text holds the piece
        // folded (the fold goes character by character).
        for (const std::string_view piece : p.pieces) {
            if (c.folded) {
                TrigramIndex::appendKeys(piece, &keys[k]);
            } else {
                folded.clear();
                textfold::appendFoldedUtf8(piece, &folded);
                TrigramIndex::appendKeys(folded, &keys[k]);
            }
        }
        if (!keys[k].empty()) {
            sources[k] = Source::Grams;
            continue;
        }
        // Nothing of three bytes once folded: an exact pattern's pieces of
        // two bytes or more (one accented letter and another, "ág") are
        // looked up by their runs of two among the pairs, rather than the
        // whole column scanned. Those lists are of the exact texts, so they
        // say nothing of the folded ones.
        if (c.folded) return false;
        for (const std::string_view piece : p.pieces)
            TrigramIndex::appendKeys(piece, &keys[k], 2);
        if (keys[k].empty()) return false;
        sources[k] = Source::Pairs;
    }

    const size_t n = rowid->size();
    std::vector<uint64_t> hit((n + 63) / 64);
    auto set = [&](uint32_t item) { hit[item >> 6] |= uint64_t(1) << (item & 63); };
    auto isSet = [&](uint32_t item) { return (hit[item >> 6] >> (item & 63)) & 1; };
    // To check with the rule itself: per condition, the items its own list
    // named (most hold that condition, so it is read first), and the
    // irregular items, which any condition may hold.
    std::vector<uint32_t> maybe[3], irregularMaybe;
    // An item of a column's own space in the statement's (the synonyms'
    // places become positions when the statement is in slug order).
    auto inSpace = [&](Column c, uint32_t item) {
        return spaceOf(c) == space ? item : rowOf(spaceOf(c), item);
    };
    bool answered[3] = {}; // by another condition's list
    for (int k = 0; k < count; ++k) {
        const Condition& c = conditions[k];
        const Pattern& p = *c.pattern;
        for (const uint32_t item : irregularItems[c.column])
            irregularMaybe.push_back(inSpace(c.column, item));
        if (answered[k]) continue;
        if (sources[k] == Source::Pairs) {
            // A pair's list names exactly the texts holding it (an ASCII byte
            // is a character of its own in any text, and an accented letter's
            // bytes are that letter in a regular one): a pattern asking only
            // for that piece takes its rows without reading them. The list of
            // term and slug names a row when either holds the pair, so there
            // it answers alone only a statement asking the same of both. A
            // longer piece's texts hold each of its pairs, not always the
            // piece: those are checked.
            bool sure = p.holdsPiece && p.pieces.front().size() == 2;
            uint8_t bits = uint8_t(1u << c.column);
            if (sure && (c.column == Nome || c.column == Slug)) {
                const Column other = c.column == Nome ? Slug : Nome;
                int partner = -1;
                for (int j = k + 1; j < count; ++j)
                    if (conditions[j].column == other && !conditions[j].folded &&
                        conditions[j].pattern->bytes == p.bytes)
                        partner = j;
                sure = partner >= 0;
                if (sure) {
                    answered[partner] = true;
                    bits |= uint8_t(1u << other);
                }
            }
            for (const uint32_t item : pairsOf(c.column).candidates(std::move(keys[k]))) {
                if (sure && !(irregular[rowOf(spaceOf(c.column), item)] & bits))
                    set(inSpace(c.column, item));
                else
                    maybe[k].push_back(inSpace(c.column, item));
            }
            continue;
        }
        if (sources[k] == Source::Grams) {
            for (const uint32_t item : gramsOf(c.column).candidates(std::move(keys[k])))
                maybe[k].push_back(inSpace(c.column, item));
            continue;
        }
        // Found by its beginning: a regular text whose pattern is that
        // beginning and '%' matches without a further look.
        const uint8_t bit = uint8_t(1u << c.column);
        const bool sure = p.startThenAnything;
        auto take = [&](uint32_t row) {
            if (sure && !(irregular[row] & bit))
                set(row);
            else
                maybe[k].push_back(row);
        };
        const int which = c.column == Nome ? 1 : 0;
        if (!c.folded && c.column == Slug && slugOrderIsPlain) {
            auto textAt = [&](size_t j) { return exactText(Slug, slugOrderFrom + j); };
            const auto [first, last] =
                textsort::startingWith(n - slugOrderFrom, textAt, lowered[k], true);
            for (size_t j = first; j < last; ++j)
                take(uint32_t(slugOrderFrom + j));
            continue;
        }
        const std::vector<uint32_t>& order =
            c.folded ? foldedPrefixOrderOf(c.column) : prefixOrder[which];
        auto textAt = [&](size_t j) {
            return c.folded ? foldedOf(c.column, order[j]) : exactText(c.column, order[j]);
        };
        const auto [first, last] =
            textsort::startingWith(order.size(), textAt, lowered[k], !c.folded);
        for (size_t j = first; j < last; ++j)
            take(order[j]);
    }
    // Each check reads a row's mask and offset and then its text, at places
    // no cache foresees (the candidates lie all over the table), so one
    // check after another would wait for memory at every read. The reads are
    // asked for some candidates ahead instead: the words first, the text
    // once its offset is there, so that the waits overlap. Only the
    // condition whose list named the candidate is read ahead: it is the one
    // that holds but for a few. A row holding a condition is always in that
    // condition's list (or among the irregular ones), so the other
    // conditions are asked only to stay right whatever a list holds; it
    // costs a look at the few candidates that fail their own.
    // (Written out in the loop: a function doing nothing but prefetch reads
    // as one without effect to the compiler, and its calls go.)
    auto check = [&](const std::vector<uint32_t>& items, int first) {
        const Condition& c = conditions[first];
        const uint32_t* const offset =
            c.folded ? foldedOffsetAt[c.column] : offsets[c.column].data();
        const uint32_t* const mask = c.folded ? foldedMaskAt[c.column] : masks[c.column].data();
        constexpr size_t ahead = 8;
        const size_t m = items.size();
        for (size_t j = 0; j < m + 2 * ahead; ++j) {
            if (j < m) {
                const uint32_t row = rowOf(space, items[j]);
                __builtin_prefetch(&offset[row]);
                __builtin_prefetch(&mask[row]);
            }
            if (j >= ahead && j - ahead < m) {
                const uint32_t o = offset[rowOf(space, items[j - ahead])];
                if (o != null) __builtin_prefetch(c.folded ? foldedAt(o) : text.data() + o);
            }
            if (j >= 2 * ahead) {
                const uint32_t item = items[j - 2 * ahead];
                if (isSet(item)) continue;
                const size_t row = rowOf(space, item);
                if ((c.folded ? foldedLike(*c.pattern, c.column, row)
                              : like(*c.pattern, c.column, row)) ||
                    holds(conditions, count, row))
                    set(item);
            }
        }
    };
    for (int k = 0; k < count; ++k)
        check(maybe[k], k);
    for (const uint32_t item : irregularMaybe)
        if (!isSet(item) && holds(conditions, count, rowOf(space, item))) set(item);
    searchindexparts::appendSetBits(hit, *rowid, rows,
                                    [&](uint32_t item) { return rowOf(space, item); });
    return true;
}

bool SearchIndex::slugPositions(const QString& slug, int* first, int* last) const
{
    if (nulInside[Slug]) return false;
    const QByteArray wanted = slug.toUtf8();
    const std::string_view key(wanted.constData(), size_t(wanted.size()));
    // NULL reads as empty; both lead the slug order, so the order stays sorted
    // under this reading and a binary search finds the whole run.
    const std::vector<uint32_t>& at = offsets[Slug];
    auto slugOf = [&](uint32_t position) {
        const uint32_t o = at[position];
        return o == null ? std::string_view() : std::string_view(text.data() + o);
    };
    uint32_t low = 0, high = uint32_t(at.size());
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (slugOf(mid) < key)
            low = mid + 1;
        else
            high = mid;
    }
    uint32_t end = low;
    high = uint32_t(at.size());
    while (end < high) {
        const uint32_t mid = end + (high - end) / 2;
        if (slugOf(mid) <= key)
            end = mid + 1;
        else
            high = mid;
    }
    *first = int(low);
    *last = int(end);
    return true;
}
