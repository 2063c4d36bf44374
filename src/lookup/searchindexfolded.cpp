// The forgiving search on the index: the folded texts beside the exact ones,
// the folded statements answered from them, and the suggestions.

#include "editdistance.h"
#include "fold.h"
#include "lookupsql.h"
#include "searchindex.h"
#include "searchindexparts.h"
#include "sqlite/statement.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <bit>
#include <cstring>
#include <sqlite3.h>
#include <thread>

namespace {

std::string_view utf8View(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

} // namespace

void SearchIndex::buildFolded()
{
    const size_t n = rowid->size();
    for (int c = 0; c < textColumns; ++c) {
        foldedOffsets[c].assign(n, null);
        foldedMasks[c].assign(n, 0);
    }
    // Offsets below text.size() name the exact texts: a folded text that
    // reads as an exact one of its row (a one-word term's is its slug, a
    // small English word is itself) is read there instead of copied, which
    // at a million entries keeps 8 MB of folded terms out of the block.
    // Empty folded texts take offset 0, the exact block's empty text; the
    // folded block's own texts follow it in the same numbering.
    foldedFrom = uint32_t(text.size());
    auto fold = [&](std::initializer_list<Column> columns, std::vector<char>& block,
                    uint32_t blockFrom) {
        std::string folded;
        for (size_t i = 0; i < n; ++i) {
            for (const Column c : columns) {
                const uint32_t o = offsets[c][i];
                if (o == null) continue;
                // The text as LIKE reads it: up to its first NUL.
                const std::string_view exact(text.data() + o);
                folded.clear();
                textfold::appendFoldedUtf8(exact, &folded);
                if (folded.empty()) {
                    foldedOffsets[c][i] = 0;
                    continue;
                }
                const uint32_t nome = c == Slug ? foldedOffsets[Nome][i] : null;
                uint32_t at;
                if (nome != null && nome != 0 &&
                    folded == std::string_view(nome < foldedFrom
                                                   ? text.data() + nome
                                                   : block.data() + (nome - blockFrom))) {
                    at = nome;
                } else if (folded == exact) {
                    at = o;
                } else if (c == Nome && offsets[Slug][i] != null && folded == exactText(Slug, i)) {
                    at = offsets[Slug][i];
                } else {
                    at = blockFrom + uint32_t(block.size());
                    block.insert(block.end(), folded.begin(), folded.end());
                    block.push_back('\0');
                }
                foldedOffsets[c][i] = at;
                foldedMasks[c][i] = maskOf(folded);
            }
        }
    };
    // The term before the slug, which may then share its folded text; the
    // synonyms and English texts meanwhile on another thread, in a block of
    // their own joined after.
    foldedText.clear();
    foldedText.reserve(text.size() / 2);
    std::vector<char> others;
    others.reserve(text.size() / 4);
    std::thread otherColumns([&] { fold({Sinonimos, Ingles}, others, foldedFrom); });
    fold({Nome, Slug}, foldedText, foldedFrom);
    otherColumns.join();
    const uint32_t shift = uint32_t(foldedText.size());
    foldedText.insert(foldedText.end(), others.begin(), others.end());
    std::vector<char>().swap(others);
    for (const Column c : {Sinonimos, Ingles})
        for (uint32_t& o : foldedOffsets[c])
            if (o != null && o >= foldedFrom) o += shift;
    foldedText.shrink_to_fit();
    foldedSlugIsTerm = foldedOffsets[Slug] == foldedOffsets[Nome];
    if (foldedSlugIsTerm) {
        // Shared texts have the same masks too.
        std::vector<uint32_t>().swap(foldedOffsets[Slug]);
        std::vector<uint32_t>().swap(foldedMasks[Slug]);
    }
    for (int c = 0; c < textColumns; ++c) {
        const int from = c == Slug && foldedSlugIsTerm ? Nome : c;
        foldedOffsetAt[c] = foldedOffsets[from].data();
        foldedMaskAt[c] = foldedMasks[from].data();
    }
}

size_t SearchIndex::foldedMemoryBytes() const
{
    size_t bytes = foldedText.capacity();
    for (int c = 0; c < textColumns; ++c)
        bytes += (foldedOffsets[c].capacity() + foldedMasks[c].capacity()) * sizeof(uint32_t);
    return bytes;
}

QStringList SearchIndex::suggest(const QString& typed, lookup::SuggestFrom from, int max) const
{
    return suggestAmong(typed, from, max, true);
}

QStringList SearchIndex::suggestByScan(const QString& typed, lookup::SuggestFrom from,
                                       int max) const
{
    return suggestAmong(typed, from, max, false);
}

QStringList SearchIndex::suggestAmong(const QString& typed, lookup::SuggestFrom from, int max,
                                      bool narrowed) const
{
    const QByteArray typedUtf8 = typed.toUtf8();
    const std::string q = textfold::foldUtf8(utf8View(typedUtf8));
    if (q.empty() || q.size() > EditDistance::maxPattern || max <= 0) return {};
    const int letters = QString::fromStdString(q).toUcs4().size();
    const int limit = letters >= 5 ? 2 : 1;
    const EditDistance distance(q);
    uint32_t needs = 0;
    for (const char ch : q)
        needs |= charBit(static_cast<unsigned char>(ch));

    Column column = Nome;
    EditDistance::Align align = EditDistance::Align::Anywhere;
    const std::vector<uint32_t>* order = nullptr; // null: slug order
    switch (from) {
    case lookup::SuggestFrom::TermStarts:
        align = EditDistance::Align::Prefix;
        break;
    case lookup::SuggestFrom::TermsAnywhere:
        break;
    case lookup::SuggestFrom::Synonyms:
        column = Sinonimos;
        order = &bySinonimos;
        break;
    case lookup::SuggestFrom::English:
        column = Ingles;
        order = &byIngles;
        break;
    }
    const bool pieces = column == Sinonimos;

    // Scanning in the column's order, the first texts met at each distance,
    // with and without a matching start, are the best of their kind.
    struct Found
    {
        uint32_t row;
        int piece;
    };
    std::array<std::vector<Found>, 6> buckets; // (distance, start differs)
    auto consider = [&](uint32_t row, int piece, std::string_view candidate) {
        const int d = distance.to(candidate, align, limit);
        if (d > limit) return;
        const bool startDiffers = candidate.empty() || candidate[0] != q[0];
        std::vector<Found>& b = buckets[size_t(d * 2 + (startDiffers ? 1 : 0))];
        if (int(b.size()) < max * 4) b.push_back({row, piece});
    };
    std::vector<uint32_t> places;
    const bool among = narrowed && suggestCandidates(q, from, limit, &places);
    const size_t n = among ? places.size() : rowid->size();
    for (size_t at = 0; at < n; ++at) {
        const size_t k = among ? places[at] : at;
        const uint32_t row = order ? (*order)[k] : uint32_t(k);
        const uint32_t o = foldedOffsetAt[column][row];
        if (o == null || o == 0) continue;
        // Each character class of the typed text missing here costs an edit
        // (at most two are allowed: clearing that many bits tells).
        uint32_t missing = needs & ~foldedMaskAt[column][row];
        for (int allowed = limit; missing && allowed > 0; --allowed)
            missing &= missing - 1;
        if (missing) continue;
        const std::string_view all(foldedAt(o));
        if (!pieces) {
            consider(row, -1, all);
            continue;
        }
        int piece = 0;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find_first_of(",;", start);
            if (end == std::string_view::npos) end = all.size();
            consider(row, piece++, all.substr(start, end - start));
            start = end + 1;
        }
    }

    QStringList result;
    for (const std::vector<Found>& b : buckets) {
        for (const Found& f : b) {
            if (result.size() >= max) return result;
            const char* exact = text.data() + offsets[column][f.row];
            QString shown = QString::fromUtf8(exact);
            if (f.piece >= 0) {
                const QStringList parts = shown.split(QRegularExpression(QStringLiteral("[,;]")));
                if (f.piece >= parts.size()) continue;
                shown = lookup::trimControls(parts.at(f.piece));
            }
            if (!shown.isEmpty() && !result.contains(shown)) result.append(shown);
        }
    }
    return result;
}

namespace {

// One row of the edit distance table (the typed text's prefixes against a
// text's start), small and on the stack.
struct DistanceRow
{
    std::array<int, EditDistance::maxPattern + 1> d;
};

} // namespace

bool SearchIndex::suggestCandidates(const std::string& q, lookup::SuggestFrom from, int limit,
                                    std::vector<uint32_t>* places) const
{
    if (!listsReady()) return false;
    const int m = int(q.size());
    if (from == lookup::SuggestFrom::TermStarts) {
        // The sorted folded terms read as a trie: a walk down it keeps the
        // distance of the typed text to each beginning, drops a branch once
        // every prefix of the typed text is more than limit away, and takes a
        // whole branch once all of the typed text is within limit of its
        // beginning (a text's distance is the least over its beginnings).
        const std::vector<uint32_t>& order = foldedPrefixOrderOf(Nome);
        auto textAt = [&](size_t j) { return foldedOf(Nome, order[j]); };
        std::vector<uint32_t>& out = *places;
        auto walk = [&](auto& self, size_t lo, size_t hi, size_t depth,
                        const DistanceRow& row) -> void {
            size_t j = lo;
            while (j < hi && textAt(j).size() == depth)
                ++j; // ended here: its beginnings were all looked at
            while (j < hi) {
                const auto b = static_cast<unsigned char>(textAt(j)[depth]);
                size_t low = j + 1, high = hi;
                while (low < high) {
                    const size_t mid = low + (high - low) / 2;
                    if (static_cast<unsigned char>(textAt(mid)[depth]) == b)
                        low = mid + 1;
                    else
                        high = mid;
                }
                const size_t end = low;
                DistanceRow next;
                next.d[0] = int(depth + 1);
                int least = next.d[0];
                for (int i = 1; i <= m; ++i) {
                    const int cost = static_cast<unsigned char>(q[size_t(i - 1)]) == b ? 0 : 1;
                    next.d[size_t(i)] = std::min({row.d[size_t(i)] + 1, next.d[size_t(i - 1)] + 1,
                                                  row.d[size_t(i - 1)] + cost});
                    least = std::min(least, next.d[size_t(i)]);
                }
                if (next.d[size_t(m)] <= limit) {
                    for (size_t t = j; t < end; ++t)
                        out.push_back(order[t]);
                } else if (least <= limit) {
                    self(self, j, end, depth + 1, next);
                }
                j = end;
            }
        };
        DistanceRow root;
        for (int i = 0; i <= m; ++i)
            root.d[size_t(i)] = i;
        if (m <= limit) return false; // every text is within reach
        walk(walk, 0, order.size(), 0, root);
        std::sort(out.begin(), out.end());
        return true;
    }
    // Anywhere: limit edits leave one of limit + 1 pieces of the typed text
    // whole, so a text within reach holds one of them; pieces of three bytes
    // or more are found through the trigram lists.
    const Column column = from == lookup::SuggestFrom::Synonyms  ? Sinonimos
                          : from == lookup::SuggestFrom::English ? Ingles
                                                                 : Nome;
    const TrigramIndex& index = gramsOf(column);
    const int parts = limit + 1;
    if (!index.ready() || m < 3 * parts) return false;
    for (int p = 0; p < parts; ++p) {
        const size_t a = size_t(m * p / parts), b = size_t(m * (p + 1) / parts);
        std::vector<uint32_t> keys;
        TrigramIndex::appendKeys(std::string_view(q).substr(a, b - a), &keys);
        const std::vector<uint32_t> found = index.candidates(std::move(keys));
        places->insert(places->end(), found.begin(), found.end());
    }
    std::sort(places->begin(), places->end());
    places->erase(std::unique(places->begin(), places->end()), places->end());
    return true;
}

bool SearchIndex::anyRow(sqlite3* db, const lookup::Statement& statement)
{
    if (answers(statement.query, statement.values)) {
        Rows rows;
        const SearchIndex* index = of(db);
        if (index && index->run(db, statement.query, statement.values, &rows))
            return !rows->empty();
    }
    Statement st(db, statement.sql());
    return st.isValid() && st.bind(statement.values) && st.step() == SQLITE_ROW;
}

QStringList SearchIndex::suggestions(sqlite3* db, const QString& typed, lookup::SuggestFrom from,
                                     int max)
{
    const SearchIndex* index = of(db);
    return index ? index->suggest(typed, from, max) : QStringList();
}
