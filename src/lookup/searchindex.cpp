// The runner: answers a lookup query from the index, in the rows and the
// order SQLite would give. The quiz's picks are in randompick.cpp.

#include "searchindex.h"

#include "lookupsql.h"
#include "searchindexparts.h"

#include <QRandomGenerator>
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
    FoldedEnglish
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

SearchIndex::Pattern::Pattern(const QByteArray& pattern) : bytes(pattern)
{
    // An ASCII character of the pattern matches only the same byte (or its
    // case pair) in the text; any other character only a character made of
    // bytes beyond ASCII. Wildcards ask for nothing.
    anything = true;
    for (const char ch : pattern) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0) break;
        if (b == '%') continue;
        anything = false;
        if (b != '_') needs |= charBit(b);
    }
    const auto lead = static_cast<unsigned char>(pattern.isEmpty() ? 0 : pattern[0]);
    if (lead != 0 && lead < 0x80 && lead != '%' && lead != '_')
        first = int(sqlitelike::foldAscii(lead));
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
    size_t bytes =
        rowid->capacity() * sizeof(qint64) + tema.capacity() * sizeof(uint32_t) + flags.capacity() +
        (bySinonimos.capacity() + byIngles.capacity()) * sizeof(uint32_t) + text.capacity();
    for (int c = 0; c < textColumns; ++c)
        bytes +=
            (offsets[c].capacity() + masks[c].capacity()) * sizeof(uint32_t) + firsts[c].capacity();
    for (const auto& [value, id] : temaValues)
        bytes += value.capacity() + sizeof(id) + 32;
    for (const auto& [need, list] : candidateRows)
        bytes += list.rows.capacity() * sizeof(uint32_t) + 32;
    return bytes + foldedMemoryBytes();
}

bool SearchIndex::run(sqlite3* db, lookup::Query query, const QVariantList& values, Rows* out) const
{
    if (!answers(query, values)) return false;
    const Kind kind = answerOf(query).kind;
    if (kind == Kind::Whole) {
        *out = rowid; // the index's own array, shared
        return true;
    }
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
    // Room for every row: pages never written are never touched, and a long
    // result is not copied on its way up.
    std::vector<qint64> rows;
    rows.reserve(n);
    auto inSlugOrder = [&](auto keep) { searchindexparts::collectInSlugOrder(rowid, rows, keep); };
    auto inOrderOf = [&](const std::vector<uint32_t>& order, auto keep) {
        searchindexparts::collectInOrderOf(rowid, order, rows, keep);
    };

    switch (kind) {
    case Kind::NameOrSlug:
        inSlugOrder([&](size_t i) { return like(v[0], Nome, i) || like(v[1], Slug, i); });
        break;
    case Kind::Synonyms:
        inOrderOf(bySinonimos, [&](size_t i) { return like(v[0], Sinonimos, i); });
        break;
    case Kind::SynonymsNameOrSlug:
        inSlugOrder([&](size_t i) {
            return like(v[0], Sinonimos, i) || like(v[1], Nome, i) || like(v[2], Slug, i);
        });
        break;
    case Kind::English:
        inOrderOf(byIngles, [&](size_t i) { return like(v[0], Ingles, i); });
        break;
    case Kind::Letter:
        inSlugOrder([&](size_t i) { return like(v[0], Slug, i); });
        break;
    case Kind::Theme: {
        const auto it =
            temaValues.find(std::string_view(bound[0].constData(), size_t(bound[0].size())));
        if (it != temaValues.end()) {
            const uint32_t id = it->second;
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
        inSlugOrder(
            [&](size_t i) { return foldedLike(v[0], Nome, i) || foldedLike(v[1], Slug, i); });
        break;
    case Kind::FoldedSynonyms:
        inOrderOf(bySinonimos, [&](size_t i) { return foldedLike(v[0], Sinonimos, i); });
        break;
    case Kind::FoldedSynonymsNameOrSlug:
        inSlugOrder([&](size_t i) {
            return foldedLike(v[0], Sinonimos, i) || foldedLike(v[1], Nome, i) ||
                   foldedLike(v[2], Slug, i);
        });
        break;
    case Kind::FoldedEnglish:
        inOrderOf(byIngles, [&](size_t i) { return foldedLike(v[0], Ingles, i); });
        break;
    }
    *out = std::make_shared<const std::vector<qint64>>(std::move(rows));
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
