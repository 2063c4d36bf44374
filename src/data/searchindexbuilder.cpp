// The builder: reads the entries table once and lays it out in slug order,
// with what the runner needs to answer without reading the table again.

#include "database.h"
#include "searchindexparts.h"
#include "sqlitelike.h"

#include <algorithm>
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
    // the shorter text first on a common prefix (string_view's order). The
    // stable sort over rowid order puts ties in rowid order. The first eight
    // bytes, big-endian, settle most comparisons without touching the texts.
    auto orderBy = [&](int c) {
        // head: the first seven bytes (zero-padded), then the length capped
        // at 8, plus 1 so that every text follows NULL's 0. Texts shorter than
        // eight bytes are ordered by it alone; longer ones with the same head
        // need the full comparison.
        struct Key
        {
            uint64_t head;
            uint32_t row;
        };
        constexpr uint64_t longText = 9;
        std::vector<Key> keys(n);
        for (size_t r = 0; r < n; ++r) {
            uint64_t head = 0;
            if (rows[r].length[c] != SearchIndex::null) {
                const std::string_view v = view(r, c);
                unsigned char bytes[7] = {};
                std::memcpy(bytes, v.data(), std::min<size_t>(v.size(), 7));
                for (unsigned char b : bytes)
                    head = (head << 8) | b;
                head = (head << 8) | (std::min<uint64_t>(v.size(), 8) + 1);
            }
            keys[r] = {head, uint32_t(r)};
        }
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            if (a.head != b.head) return a.head < b.head;
            if ((a.head & 0xFF) != longText) return false;
            return view(a.row, c) < view(b.row, c);
        });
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
    index->text.reserve(bytes);
    index->text.push_back('\0');
    for (int c = 0; c < SearchIndex::textColumns; ++c) {
        index->offsets[c].resize(n);
        index->masks[c].assign(n, 0);
        index->firsts[c].assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const Scratch& r = rows[bySlug[i]];
            if (r.length[c] == SearchIndex::null) {
                index->offsets[c][i] = SearchIndex::null;
            } else if (r.length[c] == 0) {
                index->offsets[c][i] = 0;
            } else {
                index->offsets[c][i] = uint32_t(index->text.size());
                const std::string_view v = view(bySlug[i], c);
                index->text.insert(index->text.end(), v.begin(), v.end());
                index->text.push_back('\0');
                uint32_t mask = 0;
                for (const char ch : v) {
                    if (ch == 0) break;
                    mask |= SearchIndex::charBit(static_cast<unsigned char>(ch));
                }
                index->masks[c][i] = mask;
                index->firsts[c][i] =
                    uint8_t(sqlitelike::foldAscii(static_cast<unsigned char>(v[0])));
            }
        }
    }
    return index;
}
