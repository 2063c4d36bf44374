// The quiz's random picks answered from the search index: a uniformly random
// choice among the rows SQLite would find eligible, without sorting the whole
// table by RANDOM() as the engine does.

#include "searchindex.h"
#include "searchindexparts.h"
#include "sqlite/statement.h"

#include <algorithm>
#include <bit>
#include <random>
#include <string_view>
#include <unordered_set>

namespace {

std::mt19937_64& engine()
{
    static std::mt19937_64 e = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return e;
}

size_t uniform(size_t low, size_t high)
{
    return std::uniform_int_distribution<size_t>(low, high)(engine());
}

} // namespace

bool SearchIndex::drawOf(const lookup::Pick& pick, Draw* draw)
{
    using schema::EntryColumn;
    // More than the quiz ever asks; a negative count would be no limit in SQLite.
    if (pick.count < 0 || pick.count > 9999) return false;
    Draw d;
    d.count = size_t(pick.count);
    for (const EntryColumn c : pick.needed) {
        switch (c) {
        case EntryColumn::Nome:
            d.need |= NomeNotEmpty;
            break;
        case EntryColumn::Imagem:
            d.need |= ImagemNotEmpty;
            break;
        case EntryColumn::Ingles:
            d.need |= InglesNotEmpty;
            break;
        case EntryColumn::Sinonimos:
            d.need |= SinonimosNotEmpty;
            break;
        default:
            return false;
        }
    }
    if (!pick.excluded.isEmpty()) {
        std::vector<std::string>* values = nullptr;
        // NULL <> x is NULL: a row without the column is never eligible.
        if (pick.excludedColumn == EntryColumn::Nome) {
            d.need |= NomeNotNull;
            values = &d.notNome;
        } else if (pick.excludedColumn == EntryColumn::Ingles) {
            d.need |= InglesNotNull;
            values = &d.notIngles;
        } else {
            return false;
        }
        for (const QString& v : pick.excluded)
            values->push_back(v.toUtf8().toStdString());
    }
    *draw = std::move(d);
    return true;
}

bool SearchIndex::answers(const lookup::Pick& pick)
{
    Draw draw;
    return drawOf(pick, &draw);
}

void SearchIndex::seedRandom(quint64 seed)
{
    engine().seed(seed);
}

const SearchIndex::Candidates* SearchIndex::candidates(uint8_t need) const
{
    auto it = candidateRows.find(need);
    if (it == candidateRows.end()) {
        Candidates c;
        c.bits = searchindexparts::bitsWhere(flags.size(),
                                             [&](size_t i) { return (flags[i] & need) == need; });
        c.before.resize(c.bits.size());
        for (size_t w = 0; w < c.bits.size(); ++w) {
            c.before[w] = uint32_t(c.count);
            c.count += size_t(std::popcount(c.bits[w]));
        }
        c.everyRow = c.count == flags.size();
        if (c.everyRow) {
            std::vector<uint64_t>().swap(c.bits);
            std::vector<uint32_t>().swap(c.before);
        }
        it = candidateRows.emplace(need, std::move(c)).first;
    }
    return it->second.everyRow ? nullptr : &it->second;
}

bool SearchIndex::run(sqlite3* db, const lookup::Pick& pick, std::vector<qint64>* out) const
{
    Draw draw;
    if (!drawOf(pick, &draw) || !picksAnswered || (!draw.notNome.empty() && nulInside[Nome]) ||
        (!draw.notIngles.empty() && nulInside[Ingles]))
        return false;
    // SQLite must take the pick's statement as it stands (the `""` form, the
    // columns named); where it would fail, it runs there and says why.
    {
        const Statement st(db, lookup::pickSql(pick));
        if (!st.isValid() ||
            st.parameterCount() != int(draw.notNome.size() + draw.notIngles.size()))
            return false;
    }

    const std::unordered_set<std::string_view> nomes(draw.notNome.begin(), draw.notNome.end());
    const std::unordered_set<std::string_view> ingleses(draw.notIngles.begin(),
                                                        draw.notIngles.end());
    // The not-null flags come first, so a text read here is never NULL.
    auto eligible = [&](uint32_t i) {
        return (flags[i] & draw.need) == draw.need &&
               (nomes.empty() || !nomes.count(std::string_view(text.data() + offsets[Nome][i]))) &&
               (ingleses.empty() ||
                !ingleses.count(std::string_view(text.data() + offsets[Ingles][i])));
    };

    const Candidates* list = candidates(draw.need & notEmptyFlags);
    const size_t m = list ? list->count : flags.size();
    auto at = [&](size_t j) { return list ? list->at(j) : uint32_t(j); };
    const size_t want = draw.count;
    std::vector<uint32_t> chosen;
    if (m > 0 && want > 0) {
        // Draw candidates until enough distinct eligible ones turn up. Every
        // eligible row is equally likely at every draw, so the picks are a
        // uniform random choice in a random order, like ORDER BY RANDOM().
        const size_t attempts = 64 + 16 * want;
        for (size_t a = 0; a < attempts && chosen.size() < want; ++a) {
            const uint32_t i = at(uniform(0, m - 1));
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end() && eligible(i))
                chosen.push_back(i);
        }
        if (chosen.size() < want) {
            // Most candidates are excluded, or fewer than asked are eligible:
            // list every eligible one and shuffle the front of the list.
            std::vector<uint32_t> all;
            if (list) {
                for (size_t w = 0; w < list->bits.size(); ++w)
                    for (uint64_t b = list->bits[w]; b; b &= b - 1) {
                        const uint32_t i = uint32_t(w * 64 + size_t(std::countr_zero(b)));
                        if (eligible(i)) all.push_back(i);
                    }
            } else {
                for (size_t j = 0; j < m; ++j)
                    if (eligible(uint32_t(j))) all.push_back(uint32_t(j));
            }
            const size_t k = std::min(want, all.size());
            for (size_t j = 0; j < k; ++j)
                std::swap(all[j], all[uniform(j, all.size() - 1)]);
            all.resize(k);
            chosen = std::move(all);
        }
    }
    std::vector<qint64> rows;
    rows.reserve(chosen.size());
    for (uint32_t i : chosen)
        rows.push_back((*rowid)[i]);
    *out = std::move(rows);
    return true;
}
