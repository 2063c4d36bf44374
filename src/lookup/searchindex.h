#pragma once

#include "lookupsql.h"
#include "pick.h"
#include "sqlitelike.h"

#include <QString>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
namespace lookup {
enum class SuggestFrom;
}

// The entries table held in memory for the lookup statements, so that a
// keystroke costs a scan of a few compact arrays instead of a run of SQLite
// over the whole table. It answers exactly the rows and the order SQLite
// would give (rows with equal sort keys may come in another order) and it
// declines when it cannot promise that (column collations, values that are
// not text, a UTF-16 file); the statement then runs in SQLite as usual.
//
// It also answers the quiz's random picks (lookup::Pick, see randompick.cpp)
// whose needed columns are nome, imagem, ingles or sinonimos and whose
// excluded column is nome or ingles, drawing the rows at random from the
// eligible ones instead of sorting the whole table.
//
// It is made of parts: the connection registry (searchindexregistry.cpp),
// the builder (searchindexbuilder.cpp), the runner of the lookup statements
// (searchindex.cpp) and that of the quiz's picks (randompick.cpp).
//
// A lookup statement reaches it by its name (lookup::Query), a pick as the
// request it is: no statement is ever recognised by its text.
//
// One index per connection, built at the first lookup statement (or ahead of
// it, on a thread of its own: buildAhead) and dropped when the connection
// closes. It is rebuilt when the entries table changes
// (through this connection, another one, or a schema change); the program
// itself never writes that table.
class SearchIndex : public std::enable_shared_from_this<SearchIndex>
{
public:
    // A result: rowids in the statement's order, shared rather than copied
    // (the whole list is the index's own array).
    using Rows = std::shared_ptr<const std::vector<qint64>>;

    // True when the values fit the query (their number, all texts), so that
    // run() answers it once the index is there.
    static bool answers(lookup::Query query, const QVariantList& values);
    // True when the index answers the pick once it is there.
    static bool answers(const lookup::Pick& pick);
    // The connection's index, built or rebuilt when needed (or taken from the
    // build started by buildAhead, waiting for it); null when the entries
    // table cannot be answered from memory.
    static const SearchIndex* of(sqlite3* db);
    // Starts building the connection's index on a thread of its own, from a
    // read-only connection of its own to the same file, so that of() later
    // finds it ready. Nothing happens for a database without a file. While it
    // runs the file holds a read lock: no one should write to it until of()
    // or waitForBuild() has taken the index.
    static void buildAhead(sqlite3* db);
    static void waitForBuild(sqlite3* db);
    // True when "SELECT * FROM verbetes ..." may run as "SELECT rowid FROM
    // verbetes ..." with each row read later by its rowid: a plain rowid table
    // with no column of its own named like the rowid.
    static bool rowidsUsable(sqlite3* db);

    // Seeds the random picks of the quiz (tests that want the same
    // draws every run); otherwise they are seeded once from the system.
    static void seedRandom(quint64 seed);

    // Runs a lookup query: the rowids of its rows in its order. False (and
    // nothing written) when it is not answered here.
    bool run(sqlite3* db, lookup::Query query, const QVariantList& values, Rows* rows) const;
    // Draws a pick the same way: its rowids, in a random order.
    bool run(sqlite3* db, const lookup::Pick& pick, std::vector<qint64>* rowids) const;

    // The forgiving search (searchindexfolded.cpp): the folded texts kept
    // beside the exact ones answer its queries (run() above), and the
    // suggestions offered when even they find nothing.
    //
    // Up to max texts close to the typed one (at most one edit below five
    // letters, two from five on), closest first, then those that start
    // like it, then in the order of the column they come from.
    QStringList suggest(const QString& typed, lookup::SuggestFrom from, int max) const;
    // True when the statement finds a row, without opening it anywhere.
    static bool anyRow(sqlite3* db, const lookup::Statement& statement);
    // The connection's index's suggestions; none when the entries table is
    // not answered from memory.
    static QStringList suggestions(sqlite3* db, const QString& typed, lookup::SuggestFrom from,
                                   int max = 5);

    // The positions in slug order (those of the whole list) of the entries
    // whose slug reads as this text (NULL reading as empty), found without a
    // scan: [first, last). False when the index cannot tell (a slug holds a
    // NUL).
    bool slugPositions(const QString& slug, int* first, int* last) const;
    // True when a result is the whole list, in slug order, as answered here.
    bool isWholeList(const std::shared_ptr<const std::vector<qint64>>& rows) const
    {
        return rows.get() == rowid.get();
    }
    // The rowid at a position in slug order.
    qint64 rowidAt(int position) const { return (*rowid)[size_t(position)]; }

    int size() const { return int(rowid->size()); }
    // Heap bytes held, for the benchmark's account; the folded texts' share.
    size_t memoryBytes() const;
    size_t foldedMemoryBytes() const;

private:
    static constexpr uint32_t null = 0xFFFFFFFFu;
    enum Column
    {
        Slug,
        Nome,
        Sinonimos,
        Ingles,
        textColumns
    };
    // A text that is neither NULL nor empty is "not empty" (`col <> ""` holds).
    enum Flag : uint8_t
    {
        SlugNotEmpty = 1,
        ImagemNotEmpty = 2,
        NomeNotEmpty = 4,
        InglesNotEmpty = 8,
        SinonimosNotEmpty = 16,
        NomeNotNull = 32,
        InglesNotNull = 64
    };
    static constexpr uint8_t notEmptyFlags =
        SlugNotEmpty | ImagemNotEmpty | NomeNotEmpty | InglesNotEmpty | SinonimosNotEmpty;

    // A pick as the index draws it: the flags every eligible row carries, the
    // values nome and ingles must differ from (UTF-8, as bound), how many rows.
    struct Draw
    {
        uint8_t need = 0;
        std::vector<std::string> notNome, notIngles;
        size_t count = 0;
    };
    static bool drawOf(const lookup::Pick& pick, Draw* draw);
    // Rows (positions) carrying all the not-empty flags of need; null when
    // that is every row. Made at the first statement that asks, then kept.
    const std::vector<uint32_t>* candidates(uint8_t need) const;

    friend struct SearchIndexBuilder;
    // Lays out the folded texts from the exact ones; done right after a build.
    void buildFolded();
    // A LIKE pattern with what any text it matches must hold: the ASCII
    // characters it names (case folded) and a non-ASCII byte for each other
    // character; and, when it starts with an ASCII character, that first one.
    struct Pattern
    {
        explicit Pattern(const QByteArray& pattern);
        QByteArray bytes;
        uint32_t needs = 0;
        int first = -1;        // folded first byte the text must start with
        bool anything = false; // only '%': every text matches
    };
    static uint32_t charBit(unsigned char byte);

    bool like(const Pattern& p, Column c, size_t row) const
    {
        const uint32_t o = offsets[c][row];
        if (o == null || (masks[c][row] & p.needs) != p.needs ||
            (p.first >= 0 && firsts[c][row] != p.first))
            return false;
        return p.anything || sqlitelike::match(p.bytes.constData(), text.data() + o);
    }

    // Rows are held in slug order (SQLite's ORDER BY slug: NULL first, then
    // bytes compared as memcmp, ties by rowid), so the slug-ordered lists are
    // a straight scan.
    std::shared_ptr<std::vector<qint64>> rowid = std::make_shared<std::vector<qint64>>();
    std::vector<uint32_t> offsets[textColumns]; // into text; null for NULL
    std::vector<uint32_t> masks[textColumns];   // charBit of every byte up to the first NUL
    std::vector<uint8_t> firsts[textColumns];   // first byte, ASCII folded; 0 when empty
    std::vector<uint32_t> tema;                 // into temaValues; null for NULL
    std::vector<uint8_t> flags;
    // Equality with a bound value reads a text up to its NUL; a column whose
    // values hold one inside leaves those statements to SQLite.
    bool nulInside[textColumns] = {};
    // nome and ingles compare as text with a bound text (TEXT or no affinity),
    // and no column is named "" (which `""` would then name).
    bool picksAnswered = false;
    struct Candidates
    {
        bool everyRow = false;
        std::vector<uint32_t> rows;
    };
    mutable std::unordered_map<uint8_t, Candidates> candidateRows;
    std::vector<uint32_t> bySinonimos, byIngles; // rows in that column's order
    std::vector<char> text;                      // NUL-terminated values, column by column
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> temaValues;

    // The folded texts, laid out as the exact ones (slug order, NUL-ended,
    // empty texts at offset 0). A folded slug equal to the folded term (the
    // usual case) shares its text.
    std::vector<uint32_t> foldedOffsets[textColumns];
    std::vector<uint32_t> foldedMasks[textColumns];
    std::vector<uint8_t> foldedFirsts[textColumns];
    std::vector<char> foldedText;
    bool foldedLike(const Pattern& p, Column c, size_t row) const
    {
        const uint32_t o = foldedOffsets[c][row];
        if (o == null || (foldedMasks[c][row] & p.needs) != p.needs ||
            (p.first >= 0 && foldedFirsts[c][row] != p.first))
            return false;
        return p.anything || sqlitelike::match(p.bytes.constData(), foldedText.data() + o);
    }
};
