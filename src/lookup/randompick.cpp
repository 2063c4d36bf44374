// The quiz's random picks answered from the search index: a uniformly random
// choice among the rows SQLite would find eligible, without sorting the whole
// table by RANDOM() as the engine does.

#include "searchindex.h"
#include "sqlite/statement.h"

#include <QStringView>
#include <algorithm>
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

bool isSelectable(QStringView column)
{
    static const QLatin1StringView names[] = {
        QLatin1StringView("slug"),        QLatin1StringView("nome"),
        QLatin1StringView("significado"), QLatin1StringView("sinonimos"),
        QLatin1StringView("ingles"),      QLatin1StringView("tema"),
        QLatin1StringView("imagem"),      QLatin1StringView("copyright")};
    return std::find(std::begin(names), std::end(names), column) != std::end(names);
}

} // namespace

// The statements are taken exactly as the quiz writes them (single blanks,
// these keywords in capitals); any other spelling simply runs in SQLite.
bool SearchIndex::parsePick(const QString& sql, const QVariantList& values, Pick* pick)
{
    if (!sql.startsWith(QLatin1StringView("SELECT ")) ||
        !sql.contains(QLatin1StringView(" ORDER BY RANDOM() LIMIT ")))
        return false;
    const QList<QStringView> t = QStringView(sql).split(u' ');
    qsizetype i = 0;
    auto take = [&](const char* word) {
        if (i >= t.size() || t[i] != QLatin1StringView(word)) return false;
        ++i;
        return true;
    };
    if (!take("SELECT") || i >= t.size()) return false;
    const QStringView list = t[i++];
    if (list != u"*") {
        const QList<QStringView> columns = list.split(u',');
        if (columns.size() > 8 || !std::all_of(columns.begin(), columns.end(), isSelectable))
            return false;
    }
    if (!take("FROM") || !take("verbetes") || !take("WHERE")) return false;

    Pick p;
    p.selectList = list.toString();
    qsizetype bound = 0;
    do {
        if (i + 3 > t.size() || t[i + 1] != u"<>") return false;
        const QStringView column = t[i];
        const QStringView value = t[i + 2];
        i += 3;
        if (value == u"\"\"") {
            if (column == u"nome")
                p.need |= NomeNotEmpty;
            else if (column == u"imagem")
                p.need |= ImagemNotEmpty;
            else if (column == u"ingles")
                p.need |= InglesNotEmpty;
            else if (column == u"sinonimos")
                p.need |= SinonimosNotEmpty;
            else
                return false;
        } else if (value == u"?") {
            // A text bound as text compares byte for byte; other values
            // follow SQLite's own rules.
            if (bound >= values.size()) return false;
            const QVariant& v = values.at(bound++);
            if (v.isNull() || v.typeId() != QMetaType::QString) return false;
            std::string text = v.toString().toUtf8().toStdString();
            // NULL <> x is NULL: a row without the column is never eligible.
            if (column == u"nome") {
                p.need |= NomeNotNull;
                p.notNome.push_back(std::move(text));
            } else if (column == u"ingles") {
                p.need |= InglesNotNull;
                p.notIngles.push_back(std::move(text));
            } else {
                return false;
            }
        } else {
            return false;
        }
    } while (take("AND"));
    if (bound != values.size()) return false;
    if (!take("ORDER") || !take("BY") || !take("RANDOM()") || !take("LIMIT")) return false;
    if (i + 1 != t.size() || t[i].isEmpty() || t[i].size() > 4 ||
        !std::all_of(t[i].begin(), t[i].end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    p.limit = t[i].toInt();
    *pick = std::move(p);
    return true;
}

QString SearchIndex::selectList(const QString& sql)
{
    // Every recognised statement begins "SELECT <list> " (in some capitals).
    const qsizetype end = sql.indexOf(QLatin1Char(' '), 7);
    if (sql.size() < 8 || end < 0) return QStringLiteral("*");
    return sql.mid(7, end - 7);
}

void SearchIndex::seedRandom(quint64 seed)
{
    engine().seed(seed);
}

const std::vector<uint32_t>* SearchIndex::candidates(uint8_t need) const
{
    auto it = candidateRows.find(need);
    if (it == candidateRows.end()) {
        // Counted first, then written without a branch: one allocation of
        // the exact size, no copies as it grows (this is most of the cost of
        // a quiz's first question on a large dictionary).
        Candidates c;
        const size_t n = flags.size();
        size_t count = 0;
        for (const uint8_t f : flags)
            count += (f & need) == need;
        c.everyRow = count == n;
        if (!c.everyRow) {
            c.rows.resize(count + 1); // the last write below lands on the spare slot
            size_t k = 0;
            for (size_t i = 0; i < n; ++i) {
                c.rows[k] = uint32_t(i);
                k += (flags[i] & need) == need;
            }
            c.rows.resize(count);
        }
        it = candidateRows.emplace(need, std::move(c)).first;
    }
    return it->second.everyRow ? nullptr : &it->second.rows;
}

bool SearchIndex::runPick(sqlite3* db, const QString& sql, const Pick& pick,
                          std::vector<qint64>* out) const
{
    if (!picksAnswered || (!pick.notNome.empty() && nulInside[Nome]) ||
        (!pick.notIngles.empty() && nulInside[Ingles]))
        return false;
    // SQLite must take the statement as it stands (the `""` form, the columns
    // named); where it would fail, it runs there and says why.
    {
        const Statement st(db, sql);
        if (!st.isValid() ||
            st.parameterCount() != int(pick.notNome.size() + pick.notIngles.size()))
            return false;
    }

    const std::unordered_set<std::string_view> nomes(pick.notNome.begin(), pick.notNome.end());
    const std::unordered_set<std::string_view> ingleses(pick.notIngles.begin(),
                                                        pick.notIngles.end());
    // The not-null flags come first, so a text read here is never NULL.
    auto eligible = [&](uint32_t i) {
        return (flags[i] & pick.need) == pick.need &&
               (nomes.empty() || !nomes.count(std::string_view(text.data() + offsets[Nome][i]))) &&
               (ingleses.empty() ||
                !ingleses.count(std::string_view(text.data() + offsets[Ingles][i])));
    };

    const std::vector<uint32_t>* list = candidates(pick.need & notEmptyFlags);
    const size_t m = list ? list->size() : flags.size();
    auto at = [&](size_t j) { return list ? (*list)[j] : uint32_t(j); };
    const size_t want = size_t(pick.limit);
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
            for (size_t j = 0; j < m; ++j)
                if (eligible(at(j))) all.push_back(at(j));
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
