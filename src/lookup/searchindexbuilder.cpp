// The builder: reads the entries table once and lays it out in slug order,
// with what the runner needs to answer without reading the table again.

#include "searchindexparts.h"
#include "sqlite/statement.h"
#include "sqlitelike.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

using searchindexparts::number;
using searchindexparts::sameName;

namespace {

// A declared type as SQLite reads it for affinity: INTEGER, TEXT, none (BLOB),
// REAL or NUMERIC. Only TEXT and none compare a text with a bound text as
// bytes; the others first try to turn the bound text into a number.
bool comparesAsText(const QString& declared)
{
    auto has = [&](const char* word) {
        return declared.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    if (has("INT")) return false;
    return has("CHAR") || has("CLOB") || has("TEXT") || has("BLOB") || declared.isEmpty();
}

// What the quiz statements need of the table beyond what the lookup needs.
bool picksAnswerable(sqlite3* db)
{
    Statement st(db,
                 QStringLiteral("SELECT name, type FROM pragma_table_info('verbetes', 'main')"));
    if (!st.isValid()) return false;
    bool ok = true;
    while (ok && st.step() == SQLITE_ROW) {
        const QByteArray name = st.bytes(0);
        if (name.isNull() || name.constData()[0] == '\0')
            ok = false; // `""` would name this column
        else if (sameName(name, "nome") || sameName(name, "ingles"))
            ok = comparesAsText(st.text(1));
    }
    return ok;
}

// A row and the first bytes of its text, the key it is sorted by.
struct Key
{
    uint64_t head;
    uint32_t row;
};

// Sorts by head, keeping the order of equal heads: a byte at a time from the
// last, eight passes over the keys whatever their number, so the cost per
// entry stays flat as the dictionary grows (a comparison sort's grows with
// its logarithm, and each comparison may read a text far away in memory).
void sortByHead(std::vector<Key>& keys)
{
    const size_t n = keys.size();
    if (n < 2) return;
    std::vector<std::array<uint32_t, 256>> counts(8);
    for (const Key& k : keys)
        for (int d = 0; d < 8; ++d)
            ++counts[size_t(d)][(k.head >> (8 * d)) & 0xFF];
    std::vector<Key> other(n);
    for (int d = 0; d < 8; ++d) {
        std::array<uint32_t, 256>& count = counts[size_t(d)];
        const int shift = 8 * d;
        if (count[(keys[0].head >> shift) & 0xFF] == n) continue; // one value: nothing moves
        uint32_t sum = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (const Key& k : keys)
            other[count[(k.head >> shift) & 0xFF]++] = k;
        keys.swap(other);
    }
}

// The sort key of a text from byte skip on: seven bytes (zero-padded), then
// the length left capped at 8, plus 1 so that every text follows NULL's 0.
// Texts with fewer than eight bytes left are ordered by it alone.
constexpr uint64_t longText = 9;
uint64_t headOf(std::string_view v, size_t skip)
{
    v.remove_prefix(skip);
    unsigned char bytes[7] = {};
    std::memcpy(bytes, v.data(), std::min<size_t>(v.size(), 7));
    uint64_t head = 0;
    for (unsigned char b : bytes)
        head = (head << 8) | b;
    return (head << 8) | (std::min<uint64_t>(v.size(), 8) + 1);
}

template <class Text>
void sortTies(std::vector<Key>& keys, size_t first, size_t last, size_t skip, const Text& text);

// Keys [first, last) are sorted by heads taken after skip bytes. Each run of
// equal heads of texts with more than seven bytes left is ordered further.
template <class Text>
void settleTies(std::vector<Key>& keys, size_t first, size_t last, size_t skip, const Text& text)
{
    for (size_t i = first; i < last;) {
        size_t end = i + 1;
        while (end < last && keys[end].head == keys[i].head)
            ++end;
        if (end - i > 1 && (keys[i].head & 0xFF) == longText)
            sortTies(keys, i, end, skip + 7, text);
        i = end;
    }
}

// Keys [first, last) hold texts that agree on their first skip bytes and have
// more than seven left after them: ordered by the next seven, and so on, each
// text read once per level rather than once per comparison.
template <class Text>
void sortTies(std::vector<Key>& keys, size_t first, size_t last, size_t skip, const Text& text)
{
    for (size_t i = first; i < last; ++i)
        keys[i].head = headOf(text(keys[i].row), skip);
    std::stable_sort(keys.begin() + ptrdiff_t(first), keys.begin() + ptrdiff_t(last),
                     [](const Key& a, const Key& b) { return a.head < b.head; });
    settleTies(keys, first, last, skip, text);
}

} // namespace

std::shared_ptr<SearchIndex> SearchIndexBuilder::build(sqlite3* db)
{
    // ORDER BY compares the stored bytes; in a UTF-16 file those are not the
    // UTF-8 bytes held here.
    {
        Statement st(db, QStringLiteral("PRAGMA main.encoding"));
        if (!st.isValid() || st.step() != SQLITE_ROW || !sameName(st.bytes(0), "UTF-8"))
            return nullptr;
    }

    // First pass into scratch storage in rowid order; values are kept with
    // their full length (ORDER BY and = look past a NUL, LIKE stops at it).
    struct Scratch
    {
        qint64 rowid;
        uint32_t offset[SearchIndex::textColumns];
        uint32_t length[SearchIndex::textColumns]; // null for NULL
    };
    // Room reserved up front so nothing is copied as it grows: address space
    // only, the pages are touched as the texts arrive.
    std::vector<Scratch> rows;
    rows.reserve(size_t(std::clamp<qint64>(
        number(db, QStringLiteral("SELECT max(rowid) FROM main.verbetes")), 0, 4'000'000)));
    std::string scratchText;
    scratchText.reserve(size_t(std::clamp<qint64>(
        number(db, QStringLiteral(
                       "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size")),
        0, 0x7FFFFFFF)));
    auto index = std::make_shared<SearchIndex>();
    bool ok = true;
    int rc;
    {
        Statement st(db, QStringLiteral("SELECT rowid, slug, nome, sinonimos, ingles, tema, imagem "
                                        "FROM main.verbetes ORDER BY rowid"));
        if (!st.isValid()) return nullptr;
        while ((rc = st.step()) == SQLITE_ROW) {
            for (int c = 1; c <= 6; ++c) {
                const int type = st.type(c);
                if (type != SQLITE_TEXT && type != SQLITE_NULL) ok = false;
            }
            if (!ok) break;
            Scratch row{};
            row.rowid = st.integer(0);
            for (int c = 0; c < SearchIndex::textColumns; ++c) {
                const std::string_view v = st.textView(c + 1);
                if (!v.data()) {
                    row.offset[c] = 0;
                    row.length[c] = SearchIndex::null;
                    continue;
                }
                row.offset[c] = uint32_t(scratchText.size());
                row.length[c] = uint32_t(v.size());
                scratchText.append(v);
            }
            const std::string_view value = st.textView(5);
            if (value.data()) {
                auto it = index->temaValues.find(value);
                if (it == index->temaValues.end())
                    it = index->temaValues.emplace(value, uint32_t(index->temaValues.size())).first;
                index->tema.push_back(it->second);
            } else {
                index->tema.push_back(SearchIndex::null);
            }
            auto notNull = [&](int c) { return row.length[c] != SearchIndex::null; };
            auto notEmpty = [&](int c) { return notNull(c) && row.length[c] > 0; };
            uint8_t flags = 0;
            if (notEmpty(SearchIndex::Slug)) flags |= SearchIndex::SlugNotEmpty;
            if (st.type(6) == SQLITE_TEXT && !st.textView(6).empty())
                flags |= SearchIndex::ImagemNotEmpty;
            if (notEmpty(SearchIndex::Nome)) flags |= SearchIndex::NomeNotEmpty;
            if (notEmpty(SearchIndex::Ingles)) flags |= SearchIndex::InglesNotEmpty;
            if (notEmpty(SearchIndex::Sinonimos)) flags |= SearchIndex::SinonimosNotEmpty;
            if (notNull(SearchIndex::Nome)) flags |= SearchIndex::NomeNotNull;
            if (notNull(SearchIndex::Ingles)) flags |= SearchIndex::InglesNotNull;
            for (int c = 0; c < SearchIndex::textColumns; ++c)
                if (notEmpty(c) &&
                    std::memchr(scratchText.data() + row.offset[c], 0, row.length[c]) != nullptr)
                    index->nulInside[c] = true;
            index->flags.push_back(flags);
            rows.push_back(row);
            if (scratchText.size() > 0x7FFFFFFFu) // offsets are 32-bit
                ok = false;
        }
    }
    if (!ok || rc != SQLITE_DONE) return nullptr;

    index->picksAnswered = picksAnswerable(db);

    const size_t n = rows.size();
    auto view = [&](size_t r, int c) {
        return std::string_view(scratchText.data() + rows[r].offset[c], rows[r].length[c]);
    };
    // SQLite's ORDER BY with BINARY collation: NULL first, then memcmp with
    // the shorter text first on a common prefix (string_view's order), ties in
    // rowid order. Seven bytes at a time, big-endian, as one number.
    auto orderBy = [&](int c) {
        // Keys computed once, in the order the texts arrived (straight
        // through memory); ties keep rowid order at every step.
        std::vector<Key> keys(n);
        for (size_t r = 0; r < n; ++r)
            keys[r] = {rows[r].length[c] == SearchIndex::null ? 0 : headOf(view(r, c), 0),
                       uint32_t(r)};
        sortByHead(keys);
        settleTies(keys, 0, n, 0, [&](uint32_t r) { return view(r, c); });
        std::vector<uint32_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = keys[i].row;
        return order;
    };
    const std::vector<uint32_t> bySlug = orderBy(SearchIndex::Slug);
    std::vector<uint32_t> position(n); // rowid order -> slug order
    for (size_t i = 0; i < n; ++i)
        position[bySlug[i]] = uint32_t(i);
    for (int c : {SearchIndex::Sinonimos, SearchIndex::Ingles}) {
        std::vector<uint32_t> order = orderBy(c);
        for (uint32_t& r : order)
            r = position[r];
        (c == SearchIndex::Sinonimos ? index->bySinonimos : index->byIngles) = std::move(order);
    }

    // Final layout: every array in slug order, each column's texts together
    // so a scan reads memory straight through. Empty texts share offset 0.
    std::vector<qint64> rowid(n);
    std::vector<uint32_t> tema(n);
    std::vector<uint8_t> flags(n);
    for (size_t i = 0; i < n; ++i) {
        rowid[i] = rows[bySlug[i]].rowid;
        tema[i] = index->tema[bySlug[i]];
        flags[i] = index->flags[bySlug[i]];
    }
    *index->rowid = std::move(rowid);
    index->tema = std::move(tema);
    index->flags = std::move(flags);
    size_t bytes = 1;
    for (const Scratch& r : rows)
        for (int c = 0; c < SearchIndex::textColumns; ++c)
            if (r.length[c] != SearchIndex::null && r.length[c] > 0) bytes += r.length[c] + 1;
    if (bytes > 0xFFFFFFF0u) return nullptr;
    // Sized once and written in place: every text, then its NUL.
    index->text.assign(bytes, '\0');
    size_t used = 1;
    for (int c = 0; c < SearchIndex::textColumns; ++c) {
        // Masks and first bytes from the texts in the order they arrived, which
        // reads them straight through; only the copy below jumps about.
        std::vector<uint32_t> maskOf(n, 0);
        std::vector<uint8_t> firstOf(n, 0);
        for (size_t r = 0; r < n; ++r) {
            if (rows[r].length[c] == SearchIndex::null || rows[r].length[c] == 0) continue;
            const std::string_view v = view(r, c);
            uint32_t mask = 0;
            for (const char ch : v) {
                if (ch == 0) break;
                mask |= SearchIndex::charBit(static_cast<unsigned char>(ch));
            }
            maskOf[r] = mask;
            firstOf[r] = uint8_t(sqlitelike::foldAscii(static_cast<unsigned char>(v[0])));
        }
        index->offsets[c].resize(n);
        index->masks[c].resize(n);
        index->firsts[c].resize(n);
        char* const start = index->text.data();
        char* out = start + used;
        for (size_t i = 0; i < n; ++i) {
            // The rows and texts a few steps ahead are asked for early, so
            // their reads overlap instead of waiting one after the other.
            if (i + 32 < n) __builtin_prefetch(&rows[bySlug[i + 32]]);
            if (i + 16 < n) __builtin_prefetch(scratchText.data() + rows[bySlug[i + 16]].offset[c]);
            const uint32_t r = bySlug[i];
            const uint32_t length = rows[r].length[c];
            index->masks[c][i] = maskOf[r];
            index->firsts[c][i] = firstOf[r];
            if (length == SearchIndex::null) {
                index->offsets[c][i] = SearchIndex::null;
            } else if (length == 0) {
                index->offsets[c][i] = 0;
            } else {
                index->offsets[c][i] = uint32_t(out - start);
                std::memcpy(out, scratchText.data() + rows[r].offset[c], length);
                out += length;
                *out++ = '\0';
            }
        }
        used = size_t(out - start);
    }
    // The folded texts come from the index alone: made wherever it is built,
    // the early build on its own thread included.
    index->buildFolded();
    return index;
}
