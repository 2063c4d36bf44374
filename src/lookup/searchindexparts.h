#pragma once

// Shared by the parts of the search index (registry, builder, runner); not
// for use outside them.

#include "searchindex.h"

#include <QByteArray>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;

namespace searchindexparts {

// The first column of a one-row statement as a number; -1 when there is none.
qint64 number(sqlite3* db, const QString& sql);
// Names as SQLite compares them (ASCII letters folded); NULL names nothing.
bool sameName(const char* a, const char* b);
bool sameName(const QByteArray& a, const char* b);

// A bit per position, set where keep(i) holds.
template <typename Keep> std::vector<uint64_t> bitsWhere(size_t n, Keep keep)
{
    std::vector<uint64_t> bits((n + 63) / 64);
    for (size_t w = 0; w < bits.size(); ++w) {
        uint64_t word = 0;
        const size_t end = std::min(n, w * 64 + 64);
        for (size_t i = w * 64; i < end; ++i)
            word |= uint64_t(keep(i) ? 1 : 0) << (i & 63);
        bits[w] = word;
    }
    return bits;
}

inline size_t countBits(const std::vector<uint64_t>& bits)
{
    size_t count = 0;
    for (const uint64_t w : bits)
        count += size_t(std::popcount(w));
    return count;
}

// The result is sized once and written in place: a long result (most of a
// million rows for one letter) costs no growth and no call per row.
// item(k) is the row of the k-th set bit's item.
template <typename RowOf>
void appendSetBits(const std::vector<uint64_t>& bits, const std::vector<qint64>& rowid,
                   std::vector<qint64>& rows, RowOf rowOf)
{
    const size_t at = rows.size();
    rows.resize(at + countBits(bits));
    qint64* out = rows.data() + at;
    for (size_t w = 0; w < bits.size(); ++w)
        for (uint64_t b = bits[w]; b; b &= b - 1)
            *out++ = rowid[rowOf(uint32_t(w * 64 + size_t(std::countr_zero(b))))];
}

// The rowids of the positions keep(i) holds for, in slug order.
template <typename Keep>
void collectInSlugOrder(const std::vector<qint64>& rowid, std::vector<qint64>& rows, Keep keep)
{
    appendSetBits(bitsWhere(rowid.size(), keep), rowid, rows, [](uint32_t i) { return i; });
}

// The same in another order (positions listed by order, from its place
// from on, the places before holding no match): the matches are found in
// one straight pass, then read out in that order.
template <typename Keep>
void collectInOrderOf(const std::vector<qint64>& rowid, const std::vector<uint32_t>& order,
                      size_t from, std::vector<qint64>& rows, Keep keep)
{
    const std::vector<uint64_t> hit = bitsWhere(rowid.size(), keep);
    const size_t at = rows.size();
    rows.resize(at + countBits(hit));
    qint64* out = rows.data() + at;
    qint64* const end = rows.data() + rows.size();
    for (size_t k = from; k < order.size() && out != end; ++k) {
        const uint32_t i = order[k];
        if ((hit[i >> 6] >> (i & 63)) & 1) *out++ = rowid[i];
    }
}

} // namespace searchindexparts

// Reads the entries table once and lays it out in slug order; null when the
// table cannot be answered from memory. With listsLater, the lookup lists are
// left to buildListsLater(). With the file db reads (opened read-only, in a
// read transaction), half of the table is read through a connection of its
// own to it, on another thread.
struct SearchIndexBuilder
{
    static std::shared_ptr<SearchIndex> build(sqlite3* db, bool listsLater = false,
                                              const QByteArray& file = {});

private:
    struct Scratch;
    struct Part;
    static void readPart(sqlite3* db, qint64 from, qint64 to, size_t rowsAhead, size_t textAhead,
                         Part& part);
};
