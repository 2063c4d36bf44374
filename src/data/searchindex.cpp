#include "searchindex.h"

#include "lookupsql.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <sqlite3.h>
#include <string_view>

namespace {

// What the index knows about one connection; dropped with the connection.
struct Connection
{
    std::unique_ptr<SearchIndex> index;
    bool checked = false; // the fields below are current
    bool tableUsable = false;
    bool indexDeclined = false;
    bool entriesChanged = false;
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
};

std::unordered_map<sqlite3*, Connection>& connections()
{
    static std::unordered_map<sqlite3*, Connection> map;
    return map;
}

qint64 pragmaNumber(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

bool sameName(const char* a, const char* b)
{
    return a && sqlite3_stricmp(a, b) == 0;
}

void onUpdate(void* db, int, const char* schema, const char* table, sqlite3_int64)
{
    if (!sameName(schema, "main") || !sameName(table, "verbetes")) return;
    auto it = connections().find(static_cast<sqlite3*>(db));
    if (it != connections().end()) it->second.entriesChanged = true;
}

void forget(void* db)
{
    connections().erase(static_cast<sqlite3*>(db));
}

void noop(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_null(context);
}

// The entries table as the statements see it: main's own table (no temporary
// one hiding it), a rowid table, no declared collations, and no column named
// like the rowid.
bool checkTable(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, sql FROM main.sqlite_master WHERE name = 'verbetes' "
                           "COLLATE NOCASE",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const QString create = QString::fromUtf8(text ? text : "");
        ok = sameName(type, "table") &&
             !create.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive) &&
             !create.contains(QLatin1String("WITHOUT"), Qt::CaseInsensitive) &&
             sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    if (!ok) return false;
    if (pragmaNumber(db, "SELECT count(*) FROM temp.sqlite_master WHERE name = 'verbetes' "
                         "COLLATE NOCASE") != 0)
        return false;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('verbetes', 'main')", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    int columns = 0;
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        ok = !sameName(name, "rowid") && !sameName(name, "oid") && !sameName(name, "_rowid_");
        ++columns;
    }
    sqlite3_finalize(st);
    return ok && columns > 0;
}

// Brings the connection's record up to date: registered on first sight, and
// everything recomputed after a change to the file or to the entries table.
Connection* refresh(sqlite3* db)
{
    auto& map = connections();
    auto it = map.find(db);
    if (it == map.end()) {
        map.emplace(db, Connection{});
        // The function's destructor runs when the connection really closes,
        // which ends the record with it; on failure it runs at once.
        if (sqlite3_create_function_v2(db, "obravix_lookup_index", 0, SQLITE_UTF8, db, noop,
                                       nullptr, nullptr, forget) != SQLITE_OK)
            return nullptr;
        sqlite3_update_hook(db, onUpdate, db);
        it = map.find(db);
        if (it == map.end()) return nullptr;
    }
    Connection& c = it->second;
    const qint64 data = pragmaNumber(db, "PRAGMA main.data_version");
    const qint64 schema = pragmaNumber(db, "PRAGMA main.schema_version");
    if (!c.checked || c.entriesChanged || data != c.dataVersion || schema != c.schemaVersion) {
        c.index.reset();
        c.indexDeclined = false;
        c.entriesChanged = false;
        c.dataVersion = data;
        c.schemaVersion = schema;
        c.tableUsable = checkTable(db);
        c.checked = true;
    }
    return &c;
}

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
    RandomPicture
};

struct Recognised
{
    Kind kind;
    int values;
};

const std::vector<std::pair<QString, Recognised>>& statements()
{
    static const std::vector<std::pair<QString, Recognised>> table = {
        {lookup::prefixSql, {Kind::NameOrSlug, 2}},
        {lookup::synonymsSql, {Kind::Synonyms, 1}},
        {lookup::synonymsContainsSql, {Kind::SynonymsNameOrSlug, 3}},
        {lookup::englishSql, {Kind::English, 1}},
        {lookup::letterSql, {Kind::Letter, 1}},
        {lookup::themeSql, {Kind::Theme, 1}},
        {lookup::allThemesSql, {Kind::All, 0}},
        {lookup::wholeListSql, {Kind::Whole, 0}},
        {lookup::wholeListPlainSql, {Kind::Whole, 0}},
        {lookup::randomPictureSql, {Kind::RandomPicture, 0}},
        {lookup::randomPictureDesignSql, {Kind::RandomPicture, 0}},
    };
    return table;
}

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
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info('verbetes', 'main')", -1,
                           &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    bool ok = true;
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (!name || !*name)
            ok = false; // `""` would name this column
        else if (sameName(name, "nome") || sameName(name, "ingles"))
            ok = comparesAsText(QString::fromUtf8(type ? type : ""));
    }
    sqlite3_finalize(st);
    return ok;
}

const Recognised* recognise(const QString& sql, const QVariantList& values)
{
    for (const auto& [text, what] : statements()) {
        if (text != sql) continue;
        if (values.size() != what.values) return nullptr;
        // Only texts bind as texts; anything else keeps its own comparison rules.
        for (const QVariant& v : values)
            if (v.isNull() || v.typeId() != QMetaType::QString) return nullptr;
        return &what;
    }
    return nullptr;
}

} // namespace

// Reads the entries table once and lays it out in slug order.
struct SearchIndexBuilder
{
    static std::unique_ptr<SearchIndex> build(sqlite3* db);
};

std::unique_ptr<SearchIndex> SearchIndexBuilder::build(sqlite3* db)
{
    // ORDER BY compares the stored bytes; in a UTF-16 file those are not the
    // UTF-8 bytes held here.
    {
        sqlite3_stmt* st = nullptr;
        bool utf8 = false;
        if (sqlite3_prepare_v2(db, "PRAGMA main.encoding", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            utf8 = sameName(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "UTF-8");
        sqlite3_finalize(st);
        if (!utf8) return nullptr;
    }

    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT rowid, slug, nome, sinonimos, ingles, tema, imagem FROM "
                           "main.verbetes ORDER BY rowid",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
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
    rows.reserve(size_t(std::clamp<qint64>(pragmaNumber(db, "SELECT max(rowid) FROM main.verbetes"),
                                           0, 4'000'000)));
    std::string scratchText;
    scratchText.reserve(size_t(std::clamp<qint64>(
        pragmaNumber(db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"),
        0, 0x7FFFFFFF)));
    auto index = std::make_unique<SearchIndex>();
    bool ok = true;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 1; c <= 6; ++c) {
            const int type = sqlite3_column_type(st, c);
            if (type != SQLITE_TEXT && type != SQLITE_NULL) ok = false;
        }
        if (!ok) break;
        Scratch row{};
        row.rowid = sqlite3_column_int64(st, 0);
        for (int c = 0; c < SearchIndex::textColumns; ++c) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c + 1));
            if (!p) {
                row.offset[c] = 0;
                row.length[c] = SearchIndex::null;
                continue;
            }
            const int n = sqlite3_column_bytes(st, c + 1);
            row.offset[c] = uint32_t(scratchText.size());
            row.length[c] = uint32_t(n);
            scratchText.append(p, size_t(n));
        }
        const auto* tema = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
        if (tema) {
            const std::string_view value(tema, size_t(sqlite3_column_bytes(st, 5)));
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
        if (sqlite3_column_type(st, 6) == SQLITE_TEXT && sqlite3_column_bytes(st, 6) > 0)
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
    sqlite3_finalize(st);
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
    index->rowid = std::move(rowid);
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

bool SearchIndex::recognises(const QString& sql, const QVariantList& values)
{
    Pick pick;
    return recognise(sql, values) != nullptr || parsePick(sql, values, &pick);
}

const SearchIndex* SearchIndex::of(sqlite3* db)
{
    Connection* c = refresh(db);
    if (!c || !c->tableUsable) return nullptr;
    if (!c->index && !c->indexDeclined) {
        c->index = SearchIndexBuilder::build(db);
        c->indexDeclined = !c->index;
    }
    return c->index.get();
}

bool SearchIndex::rowidsUsable(sqlite3* db)
{
    const Connection* c = refresh(db);
    return c && c->tableUsable;
}

size_t SearchIndex::memoryBytes() const
{
    size_t bytes =
        rowid.capacity() * sizeof(qint64) + tema.capacity() * sizeof(uint32_t) + flags.capacity() +
        (bySinonimos.capacity() + byIngles.capacity()) * sizeof(uint32_t) + text.capacity();
    for (int c = 0; c < textColumns; ++c)
        bytes +=
            (offsets[c].capacity() + masks[c].capacity()) * sizeof(uint32_t) + firsts[c].capacity();
    for (const auto& [value, id] : temaValues)
        bytes += value.capacity() + sizeof(id) + 32;
    for (const auto& [need, list] : candidateRows)
        bytes += list.rows.capacity() * sizeof(uint32_t) + 32;
    return bytes;
}

bool SearchIndex::run(sqlite3* db, const QString& sql, const QVariantList& values,
                      std::vector<qint64>* out) const
{
    const Recognised* what = recognise(sql, values);
    if (!what) {
        Pick pick;
        return parsePick(sql, values, &pick) && runPick(db, sql, pick, out);
    }
    std::vector<QByteArray> bound;
    for (const QVariant& value : values)
        bound.push_back(value.toString().toUtf8());
    // A pattern over the engine's limit is an error there; let it say so.
    if (what->kind != Kind::Theme) {
        const int limit = sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        for (const QByteArray& p : bound)
            if (p.size() > limit) return false;
    }
    std::vector<Pattern> v;
    for (const QByteArray& b : bound)
        v.emplace_back(b);

    const size_t n = rowid.size();
    // Room for every row: pages never written are never touched, and a long
    // result is not copied on its way up.
    std::vector<qint64> rows;
    rows.reserve(n);
    auto inSlugOrder = [&](auto keep) {
        for (size_t i = 0; i < n; ++i)
            if (keep(i)) rows.push_back(rowid[i]);
    };
    // Matches are found in one straight pass, then read out in the other order.
    auto inOrderOf = [&](const std::vector<uint32_t>& order, auto keep) {
        std::vector<bool> hit(n);
        for (size_t i = 0; i < n; ++i)
            hit[i] = keep(i);
        for (uint32_t i : order)
            if (hit[i]) rows.push_back(rowid[i]);
    };

    switch (what->kind) {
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
        rows = rowid;
        break;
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
    }
    *out = std::move(rows);
    return true;
}
