// The builder: reads the entries table once and lays it out in slug order,
// with what the runner needs to answer without reading the table again.

#include "searchindexparts.h"
#include "sqlite/statement.h"
#include "sqlitelike.h"
#include "textsort.h"

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <string_view>
#include <thread>
#include <unordered_map>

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

// True when LIKE reads the text as its bytes: UTF-8 throughout, and none of
// U+FFFD, U+FFFE, U+FFFF, which it reads alike (as it reads a broken
// sequence).
bool readsAsBytes(std::string_view v)
{
    const auto* p = reinterpret_cast<const unsigned char*>(v.data());
    const size_t n = v.size();
    for (size_t i = 0; i < n;) {
        const unsigned b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t c, min;
        if ((b & 0xE0) == 0xC0)
            len = 2, c = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            len = 3, c = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            len = 4, c = b & 0x07, min = 0x10000;
        else
            return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFFFD && c <= 0xFFFF))
            return false;
        i += len;
    }
    return true;
}

bool holdsCapital(std::string_view v)
{
    for (const char ch : v)
        if (ch >= 'A' && ch <= 'Z') return true;
    return false;
}

} // namespace

// One stretch of the table, by rowid, read into scratch storage in rowid
// order; values are kept with their full length (ORDER BY and = look past a
// NUL, LIKE stops at it).
struct SearchIndexBuilder::Scratch
{
    qint64 rowid;
    uint32_t offset[SearchIndex::textColumns];
    uint32_t length[SearchIndex::textColumns]; // null for NULL
};

struct SearchIndexBuilder::Part
{
    std::vector<Scratch> rows;
    std::string text;
    std::vector<uint32_t> tema;        // into temaNames; null for NULL
    std::deque<std::string> temaNames; // in the order first met; never moved
    std::vector<uint8_t> flags;
    bool nulInside[SearchIndex::textColumns] = {};
    bool ok = false;
};

// Reads the rows whose rowid lies in [from, to] into part. Room is reserved
// up front so nothing is copied as it grows: address space only, the pages
// are touched as the texts arrive.
void SearchIndexBuilder::readPart(sqlite3* db, qint64 from, qint64 to, size_t rowsAhead,
                                  size_t textAhead, Part& part)
{
    part.rows.reserve(rowsAhead);
    part.text.reserve(textAhead);
    part.tema.reserve(rowsAhead);
    part.flags.reserve(rowsAhead);
    Statement st(db,
                 QStringLiteral("SELECT rowid, slug, nome, sinonimos, ingles, tema, imagem "
                                "FROM main.verbetes WHERE rowid BETWEEN ? AND ? ORDER BY rowid"));
    if (!st.isValid() || !st.bind({from, to})) return;
    std::unordered_map<std::string_view, uint32_t> temaIds;
    bool ok = true;
    int rc;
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
            row.offset[c] = uint32_t(part.text.size());
            row.length[c] = uint32_t(v.size());
            part.text.append(v);
        }
        const std::string_view value = st.textView(5);
        if (value.data()) {
            auto it = temaIds.find(value);
            if (it == temaIds.end()) {
                part.temaNames.emplace_back(value);
                it = temaIds.emplace(part.temaNames.back(), uint32_t(part.temaNames.size() - 1))
                         .first;
            }
            part.tema.push_back(it->second);
        } else {
            part.tema.push_back(SearchIndex::null);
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
                std::memchr(part.text.data() + row.offset[c], 0, row.length[c]) != nullptr)
                part.nulInside[c] = true;
        part.flags.push_back(flags);
        part.rows.push_back(row);
        if (part.text.size() > 0x7FFFFFFFu) // offsets are 32-bit
            ok = false;
    }
    part.ok = ok && rc == SQLITE_DONE;
}

std::shared_ptr<SearchIndex> SearchIndexBuilder::build(sqlite3* db, bool listsLater,
                                                       const QByteArray& file)
{
    QElapsedTimer clock;
    clock.start();
    // ORDER BY compares the stored bytes; in a UTF-16 file those are not the
    // UTF-8 bytes held here.
    {
        Statement st(db, QStringLiteral("PRAGMA main.encoding"));
        if (!st.isValid() || st.step() != SQLITE_ROW || !sameName(st.bytes(0), "UTF-8"))
            return nullptr;
    }

    const qint64 lowest = number(db, QStringLiteral("SELECT min(rowid) FROM main.verbetes"));
    const qint64 highest = number(db, QStringLiteral("SELECT max(rowid) FROM main.verbetes"));
    const size_t rowsAhead = size_t(std::clamp<qint64>(highest, 0, 4'000'000));
    const size_t textAhead = size_t(std::clamp<qint64>(
        number(db, QStringLiteral(
                       "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size")),
        0, 0x7FFFFFFF));
    // The read is most of the build and the window waits for it: with a file
    // another connection can open, the upper half of the rowids is read there,
    // on a thread of its own, meanwhile. That connection begins its own read
    // transaction; a change to the file in between shows as a new data
    // version to the connection the index is for, which then drops it.
    // (Unsigned: rowids may lie far apart on both sides of zero.)
    const uint64_t span = uint64_t(highest) - uint64_t(lowest);
    const bool split = !file.isEmpty() && highest > lowest && span > 4096;
    const qint64 middle = qint64(uint64_t(lowest) + span / 2);
    Part parts[2];
    std::thread upper;
    if (split) {
        upper = std::thread([&] {
            sqlite3* own = nullptr;
            if (sqlite3_open_v2(file.constData(), &own, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                nullptr) == SQLITE_OK &&
                sqlite3_exec(own, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
                readPart(own, middle + 1, std::numeric_limits<qint64>::max(), rowsAhead / 2,
                         textAhead / 2, parts[1]);
            sqlite3_close_v2(own);
        });
    }
    readPart(db, std::numeric_limits<qint64>::min(),
             split ? middle : std::numeric_limits<qint64>::max(), rowsAhead, textAhead, parts[0]);
    if (split) upper.join();
    if (!parts[0].ok || (split && !parts[1].ok)) return nullptr;

    // The halves joined in rowid order, as one read would have left them:
    // the themes numbered in the order they first appear.
    auto index = std::make_shared<SearchIndex>();
    std::vector<Scratch> rows = std::move(parts[0].rows);
    // The rows below first read their texts in the lower half's block, the
    // others in the upper's: no text is copied to join them.
    const size_t lowerRows = rows.size();
    index->flags = std::move(parts[0].flags);
    index->tema = std::move(parts[0].tema);
    for (int c = 0; c < SearchIndex::textColumns; ++c)
        index->nulInside[c] = parts[0].nulInside[c] || parts[1].nulInside[c];
    for (int k = 0; k < 2; ++k) {
        Part& part = parts[k];
        std::vector<uint32_t> idOf(part.temaNames.size());
        for (size_t t = 0; t < part.temaNames.size(); ++t) {
            auto it = index->temaValues.find(std::string_view(part.temaNames[t]));
            if (it == index->temaValues.end())
                it = index->temaValues
                         .emplace(std::move(part.temaNames[t]), uint32_t(index->temaValues.size()))
                         .first;
            idOf[t] = it->second;
        }
        if (k == 0) {
            for (uint32_t& t : index->tema)
                if (t != SearchIndex::null) t = idOf[t];
            continue;
        }
        rows.insert(rows.end(), part.rows.begin(), part.rows.end());
        std::vector<Scratch>().swap(part.rows);
        for (const uint32_t t : part.tema)
            index->tema.push_back(t == SearchIndex::null ? t : idOf[t]);
        index->flags.insert(index->flags.end(), part.flags.begin(), part.flags.end());
    }

    index->picksAnswered = picksAnswerable(db);

    const size_t n = rows.size();
    const char* const lowerText = parts[0].text.data();
    const char* const upperText = parts[1].text.data();
    auto textOf = [&](size_t r, int c) {
        return (r < lowerRows ? lowerText : upperText) + rows[r].offset[c];
    };
    auto view = [&](size_t r, int c) { return std::string_view(textOf(r, c), rows[r].length[c]); };
    // SQLite's ORDER BY with BINARY collation: NULL first, then memcmp with
    // the shorter text first on a common prefix (string_view's order), ties in
    // rowid order. Seven bytes at a time, big-endian, as one number.
    auto orderBy = [&](int c) {
        // Keys computed once, in the order the texts arrived (straight
        // through memory); ties keep rowid order at every step.
        using textsort::Key;
        std::vector<Key> keys(n);
        for (size_t r = 0; r < n; ++r)
            keys[r] = {
                rows[r].length[c] == SearchIndex::null ? 0 : textsort::headOf(view(r, c), 0, false),
                uint32_t(r)};
        textsort::sortByHead(keys);
        textsort::settleTies(
            keys, 0, n, 0, [&](uint32_t r) { return view(r, c); }, false);
        std::vector<uint32_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = keys[i].item;
        return order;
    };
    // The slugs' order here, the synonyms' and English texts' on another
    // thread meanwhile: the window waits for the build.
    std::vector<uint32_t> otherOrders[2];
    std::thread others([&] {
        otherOrders[0] = orderBy(SearchIndex::Sinonimos);
        otherOrders[1] = orderBy(SearchIndex::Ingles);
    });
    const std::vector<uint32_t> bySlug = orderBy(SearchIndex::Slug);
    std::vector<uint32_t> position(n); // rowid order -> slug order
    for (size_t i = 0; i < n; ++i)
        position[bySlug[i]] = uint32_t(i);
    others.join();
    for (std::vector<uint32_t>& order : otherOrders)
        for (uint32_t& r : order)
            r = position[r];
    index->bySinonimos = std::move(otherOrders[0]);
    index->byIngles = std::move(otherOrders[1]);

    // Final layout: every array in slug order, each column's texts together
    // so a scan reads memory straight through. Empty texts share offset 0.
    std::vector<qint64> rowid(n);
    std::vector<uint8_t> flags(n);
    for (size_t i = 0; i < n; ++i) {
        rowid[i] = rows[bySlug[i]].rowid;
        flags[i] = index->flags[bySlug[i]];
    }
    *index->rowid = std::move(rowid);
    index->flags = std::move(flags);
    // A dictionary has a handful of themes: a byte a row then names them.
    if (index->temaValues.size() < SearchIndex::fewNull) {
        std::vector<uint8_t> few(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t t = index->tema[bySlug[i]];
            few[i] = t == SearchIndex::null ? SearchIndex::fewNull : uint8_t(t);
        }
        index->temaFew = std::move(few);
        std::vector<uint32_t>().swap(index->tema);
    } else {
        std::vector<uint32_t> tema(n);
        for (size_t i = 0; i < n; ++i)
            tema[i] = index->tema[bySlug[i]];
        index->tema = std::move(tema);
    }
    // Each column's texts have their own stretch of the block, so two
    // threads lay out two columns each.
    size_t columnStart[SearchIndex::textColumns + 1] = {1};
    for (int c = 0; c < SearchIndex::textColumns; ++c) {
        size_t bytes = 0;
        for (const Scratch& r : rows)
            if (r.length[c] != SearchIndex::null && r.length[c] > 0) bytes += r.length[c] + 1;
        columnStart[c + 1] = columnStart[c] + bytes;
    }
    if (columnStart[SearchIndex::textColumns] > 0xFFFFFFF0u) return nullptr;
    // Sized once and written in place: every text, then its NUL.
    index->text.assign(columnStart[SearchIndex::textColumns], '\0');
    auto layOut = [&](int c) {
        // Masks from the texts in the order they arrived, which
        // reads them straight through; only the copy below jumps about.
        std::vector<uint32_t> arrived(n, 0);
        for (size_t r = 0; r < n; ++r) {
            if (rows[r].length[c] == SearchIndex::null || rows[r].length[c] == 0) continue;
            arrived[r] = SearchIndex::maskOf(view(r, c));
        }
        index->offsets[c].resize(n);
        index->masks[c].resize(n);
        char* const start = index->text.data();
        char* out = start + columnStart[c];
        for (size_t i = 0; i < n; ++i) {
            // The rows and texts a few steps ahead are asked for early, so
            // their reads overlap instead of waiting one after the other.
            if (i + 32 < n) __builtin_prefetch(&rows[bySlug[i + 32]]);
            if (i + 16 < n) __builtin_prefetch(textOf(bySlug[i + 16], c));
            const uint32_t r = bySlug[i];
            const uint32_t length = rows[r].length[c];
            index->masks[c][i] = arrived[r];
            if (length == SearchIndex::null) {
                index->offsets[c][i] = SearchIndex::null;
            } else if (length == 0) {
                index->offsets[c][i] = 0;
            } else {
                index->offsets[c][i] = uint32_t(out - start);
                std::memcpy(out, textOf(r, c), length);
                out += length;
                *out++ = '\0';
            }
        }
    };
    std::thread layingOut([&] {
        layOut(SearchIndex::Slug);
        layOut(SearchIndex::Sinonimos);
    });
    layOut(SearchIndex::Nome);
    layOut(SearchIndex::Ingles);
    layingOut.join();
    // The rest comes from the index alone: made wherever it is built, the
    // early build on its own thread included. The table's copy goes first,
    // so the build never holds both.
    std::vector<Scratch>().swap(rows);
    for (Part& part : parts)
        std::string().swap(part.text);
    QElapsedTimer part;
    part.start();
    index->buildFolded();
    index->times.folded = double(part.nsecsElapsed()) / 1e6;
    part.restart();
    index->buildLinks();
    index->times.links = double(part.nsecsElapsed()) / 1e6;
    if (!listsLater) {
        part.restart();
        index->buildLookup();
        index->times.lookup = double(part.nsecsElapsed()) / 1e6;
        index->lists->ready.store(true, std::memory_order_release);
        index->lists->finished = true;
    } else {
        // They come from the index alone, not the file.
        index->buildListsLater();
    }
    index->times.total = double(clock.nsecsElapsed()) / 1e6;
    return index;
}

void SearchIndex::buildLookup()
{
    const size_t n = rowid->size();
    irregular.assign(n, 0);
    for (const Column c : {Slug, Nome, Sinonimos, Ingles}) {
        for (size_t i = 0; i < n; ++i)
            if (!readsAsBytes(exactText(c, i)) || holdsCapital(foldedOf(c, i)))
                irregular[i] |= uint8_t(1u << c);
        std::vector<uint32_t>& items = irregularItems[c];
        items.clear();
        const uint8_t bit = uint8_t(1u << c);
        for (size_t k = 0; k < n; ++k) {
            const uint32_t row = c == Sinonimos ? bySinonimos[k]
                                 : c == Ingles  ? byIngles[k]
                                                : uint32_t(k);
            if (irregular[row] & bit) items.push_back(uint32_t(k));
        }
    }

    // The beginnings: texts as LIKE reads them (up to a NUL), empty ones left out.
    auto present = [&](auto textOf) {
        std::vector<uint32_t> items;
        for (size_t i = 0; i < n; ++i)
            if (!textOf(uint32_t(i)).empty()) items.push_back(uint32_t(i));
        return items;
    };
    for (const Column c : {Slug, Nome}) {
        const int which = c == Nome ? 1 : 0;
        auto exact = [&](uint32_t i) { return exactText(c, i); };
        auto foldedText = [&](uint32_t i) { return foldedOf(c, i); };
        if (c == Nome || !foldedSlugIsTerm)
            foldedPrefixOrder[which] = textsort::sorted(present(foldedText), foldedText, false);
        if (c == Slug) {
            // Slugs are mostly small letters already: their order is then the rows' own.
            uint32_t from = 0;
            while (from < n && exact(from).empty())
                ++from;
            bool plain = true;
            for (size_t i = from + 1; plain && i < n; ++i)
                plain = !exact(uint32_t(i)).empty() &&
                        textsort::compareLowered(exact(uint32_t(i - 1)), exact(uint32_t(i))) <= 0;
            slugOrderIsPlain = plain;
            slugOrderFrom = from;
            if (plain) {
                prefixOrder[which].clear();
                continue;
            }
        }
        prefixOrder[which] = textsort::sorted(present(exact), exact, true);
    }

    grams[0].build(uint32_t(n), [&](uint32_t i, std::vector<std::string_view>& views) {
        views.push_back(foldedOf(Nome, i));
        if (foldedOffsetAt[Slug][i] != foldedOffsetAt[Nome][i]) views.push_back(foldedOf(Slug, i));
    });
    grams[1].build(uint32_t(n), [&](uint32_t k, std::vector<std::string_view>& views) {
        views.push_back(foldedOf(Sinonimos, bySinonimos[k]));
    });
    grams[2].build(uint32_t(n), [&](uint32_t k, std::vector<std::string_view>& views) {
        views.push_back(foldedOf(Ingles, byIngles[k]));
    });
    pairs[0].build(uint32_t(n), [&](uint32_t i, std::vector<std::string_view>& views) {
        views.push_back(exactText(Nome, i));
        views.push_back(exactText(Slug, i));
    });
    pairs[1].build(uint32_t(n), [&](uint32_t k, std::vector<std::string_view>& views) {
        views.push_back(exactText(Sinonimos, bySinonimos[k]));
    });
    pairs[2].build(uint32_t(n), [&](uint32_t k, std::vector<std::string_view>& views) {
        views.push_back(exactText(Ingles, byIngles[k]));
    });
}

void SearchIndex::buildListsLater()
{
    lists->thread = std::thread([this] {
        QElapsedTimer clock;
        clock.start();
        buildLookup();
        times.lookup = double(clock.nsecsElapsed()) / 1e6;
        {
            std::lock_guard<std::mutex> hold(lists->lock);
            lists->finished = true;
            lists->ready.store(true, std::memory_order_release);
        }
        lists->done.notify_all();
    });
}

bool SearchIndex::listsReady() const
{
    return lists->ready.load(std::memory_order_acquire);
}

void SearchIndex::waitForLists() const
{
    std::unique_lock<std::mutex> hold(lists->lock);
    lists->done.wait(hold, [&] { return lists->finished; });
}
