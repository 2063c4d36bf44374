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

namespace {

std::string_view utf8View(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

} // namespace

void SearchIndex::buildFolded()
{
    const size_t n = rowid->size();
    std::string folded;
    foldedText.clear();
    foldedText.reserve(text.size());
    foldedText.push_back('\0');
    for (int c = 0; c < textColumns; ++c) {
        foldedOffsets[c].assign(n, null);
        foldedMasks[c].assign(n, 0);
        foldedFirsts[c].assign(n, 0);
    }
    for (size_t i = 0; i < n; ++i) {
        // The term before the slug, which may then share its folded text.
        for (const Column c : {Nome, Slug, Sinonimos, Ingles}) {
            const uint32_t o = offsets[c][i];
            if (o == null) continue;
            // The text as LIKE reads it: up to its first NUL.
            const char* exact = text.data() + o;
            folded.clear();
            textfold::appendFoldedUtf8(std::string_view(exact, std::strlen(exact)), &folded);
            if (folded.empty()) {
                foldedOffsets[c][i] = 0;
                continue;
            }
            const uint32_t nome = foldedOffsets[Nome][i];
            uint32_t at;
            if (c == Slug && nome != null && nome != 0 &&
                std::strcmp(foldedText.data() + nome, folded.c_str()) == 0) {
                at = nome;
            } else {
                at = uint32_t(foldedText.size());
                foldedText.insert(foldedText.end(), folded.begin(), folded.end());
                foldedText.push_back('\0');
            }
            foldedOffsets[c][i] = at;
            uint32_t mask = 0;
            for (const char ch : folded)
                mask |= charBit(static_cast<unsigned char>(ch));
            foldedMasks[c][i] = mask;
            foldedFirsts[c][i] =
                uint8_t(sqlitelike::foldAscii(static_cast<unsigned char>(folded[0])));
        }
    }
    foldedText.shrink_to_fit();
}

size_t SearchIndex::foldedMemoryBytes() const
{
    size_t bytes = foldedText.capacity();
    for (int c = 0; c < textColumns; ++c)
        bytes += (foldedOffsets[c].capacity() + foldedMasks[c].capacity()) * sizeof(uint32_t) +
                 foldedFirsts[c].capacity();
    return bytes;
}

QStringList SearchIndex::suggest(const QString& typed, lookup::SuggestFrom from, int max) const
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
    const size_t n = rowid->size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t row = order ? (*order)[k] : uint32_t(k);
        const uint32_t o = foldedOffsets[column][row];
        if (o == null || o == 0) continue;
        // Each character class of the typed text missing here costs an edit.
        if (std::popcount(needs & ~foldedMasks[column][row]) > limit) continue;
        const std::string_view all(foldedText.data() + o);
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
