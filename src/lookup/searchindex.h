#pragma once

#include "linkmatch.h"
#include "lookupsql.h"
#include "pick.h"
#include "resultbuffers.h"
#include "sqlitelike.h"
#include "trigramindex.h"

#include <QString>
#include <QVariantList>
#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
class DefinitionIndex;
namespace lookup {
enum class SuggestFrom;
}

// The entries table held in memory for the lookup statements, so that a
// keystroke costs a look into a few compact indexes instead of a run of
// SQLite over the whole table: a beginning is found by binary search in the
// texts sorted, a piece of three letters or more through the trigram lists,
// and only the rows found there are checked with SQLite's own LIKE rule
// (searchindex.cpp). Patterns too short to select scan the arrays. It answers exactly the rows and
// the order SQLite would give (rows with equal sort keys may come in another order) and it declines
// when it cannot promise that (column collations, values that are not text, a UTF-16 file); the
// statement then runs in SQLite as usual.
//
// It also answers the quiz's random picks (lookup::Pick, see randompick.cpp)
// whose needed columns are nome, imagem, ingles or sinonimos and whose
// excluded column is nome or ingles, drawing the rows at random from the
// eligible ones instead of sorting the whole table.
//
// It is made of parts: the connection registry (searchindexregistry.cpp),
// the builder (searchindexbuilder.cpp), the runner of the lookup statements
// (searchindex.cpp), that of the quiz's picks (randompick.cpp), the forgiving
// search and its suggestions (searchindexfolded.cpp), the linked terms
// (searchindexlinks.cpp) and the search in definitions (definitionindex.cpp,
// whose words are read at its first query).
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
    SearchIndex();
    ~SearchIndex();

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
    // The same drawn by reading the whole column, as they were before the
    // candidates were looked up: the reference the tests hold them to.
    QStringList suggestByScan(const QString& typed, lookup::SuggestFrom from, int max) const;

    // The linked terms of a definition (see linkmatch.h): the phrases that
    // are headwords of other entries. Nothing when the index cannot tell
    // (a term holds a NUL).
    std::vector<lookup::Link> linksIn(const QString& definition, const QString& headword) const;
    // The connection's index's links; none when the table is not answered
    // from memory.
    static std::vector<lookup::Link> links(sqlite3* db, const QString& definition,
                                           const QString& headword);

    // The search in definitions (definitionindex.cpp) answers from the
    // definitions' words, which take seconds to read at a million entries.
    // They are read on a thread of their own, from a read-only connection of
    // its own to the same file, never on the caller's thread: started by
    // prepareDefinitionsAhead() or by the first lookup::Query::Definitions
    // query. Until they are read:
    //  - that query is answered here with no rows, and definitionsReady() is
    //    false: a window shows "Preparando a busca nas definições…" instead
    //    of "nothing found", and runs the query again when told;
    //  - whenDefinitionsReady(done) calls done once they are read (or could
    //    not be: then definitionsReady() stays false and the query is left to
    //    SQLite, as any query the index declines). done runs on the reading
    //    thread, so a window posts it to its own (QMetaObject::invokeMethod
    //    with a queued call, guarding itself with a QPointer); when they are
    //    read already, done runs at once on the caller's thread.
    // A database without a file (tests only) has its words read on the
    // caller's thread at the first query, as no other connection can open it.
    static void prepareDefinitionsAhead(sqlite3* db);
    bool definitionsReady() const;
    void whenDefinitionsReady(std::function<void()> done) const;
    // Reads them now if they are not, and waits for them (benchmarks, tests).
    // False when that search is left to SQLite.
    static bool prepareDefinitions(sqlite3* db);
    // Their memory and build time; 0 before they are read.
    size_t definitionsMemoryBytes() const;
    double definitionsBuildMs() const;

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
    // Heap bytes held, for the benchmark's account, and the shares of the
    // folded texts, of the sorted orders and trigram lists, and of the
    // linked terms' table.
    size_t memoryBytes() const;
    size_t foldedMemoryBytes() const;
    size_t lookupMemoryBytes() const;
    size_t linkMemoryBytes() const;
    // How long the build took, and its parts after reading the table:
    // the folded texts, the sorted orders and trigram lists, the linked
    // terms' table (milliseconds).
    struct BuildTimes
    {
        double total = 0, folded = 0, lookup = 0, links = 0;
    };
    // The lookup part is 0 while the lookup lists are built after start-up.
    BuildTimes buildTimes() const
    {
        BuildTimes t;
        t.total = times.total;
        t.folded = times.folded;
        t.links = times.links;
        // Written by the lists' thread before it says they are ready.
        t.lookup = listsReady() ? times.lookup : 0;
        return t;
    }

    // The lookup lists (sorted texts, trigram lists) take a third of the
    // build. The build started by buildAhead leaves them to a thread of their
    // own once the rest is there, so that the main window does not wait for
    // them; until they are made, every statement is answered by reading the
    // arrays whole (the same rows, slower at a million entries) and the
    // suggestions read their whole column. Any other build makes them at once.
    bool listsReady() const;
    // Waits until they are made (benchmarks, tests).
    void waitForLists() const;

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
    struct Candidates;
    const Candidates* candidates(uint8_t need) const;

    friend struct SearchIndexBuilder;
    // Lays out the folded texts from the exact ones; done right after a build.
    void buildFolded();
    // The sorted orders, the trigram lists and the linked terms' table, made
    // from the texts laid out.
    void buildLookup();
    void buildLinks();
    // A LIKE pattern with what any text it matches must hold: the ASCII
    // characters it names (case folded) and a non-ASCII byte for each other
    // character; and, when it starts with an ASCII character, that first one.
    // Also its pieces: what comes before its first wildcard, and the runs
    // between wildcards, which the indexes look up.
    struct Pattern
    {
        explicit Pattern(const QByteArray& pattern);
        QByteArray bytes;
        uint32_t needs = 0;
        int first = -1;        // folded first byte the text must start with
        bool anything = false; // only '%': every text matches
        // One ASCII letter between '%': the character mask alone decides.
        bool maskDecides = false;
        std::string_view start;               // up to the first wildcard
        bool startThenAnything = false;       // start, then only '%' (one or more)
        std::vector<std::string_view> pieces; // the runs between wildcards
        // '%', one piece, '%' (no '_'): a text matches when it holds the piece.
        bool holdsPiece = false;
    };
    static uint32_t charBit(unsigned char byte);
    // The charBit of every byte of a text up to its first NUL, as the
    // masks hold them.
    static uint32_t maskOf(std::string_view text);

    // The mask first: a NULL or empty text's is 0, so a pattern the mask
    // decides (which needs a letter) reads nothing else, and a scan for one
    // letter walks a single array.
    bool like(const Pattern& p, Column c, size_t row) const
    {
        if ((masks[c][row] & p.needs) != p.needs) return false;
        if (p.maskDecides) return true;
        const uint32_t o = offsets[c][row];
        if (o == null || (p.first >= 0 && int(sqlitelike::foldAscii(uint8_t(text[o]))) != p.first))
            return false;
        return p.anything || sqlitelike::match(p.bytes.constData(), text.data() + o);
    }

    // The lookup of a statement's conditions (column LIKE pattern, joined by
    // OR) through the indexes, the rows in the order of the statement's
    // column: false when a pattern is too short to select and the caller
    // scans.
    enum class Space
    {
        Slug,      // positions in slug order
        Sinonimos, // places in bySinonimos
        Ingles     // places in byIngles
    };
    struct Condition
    {
        Column column;
        bool folded;
        const Pattern* pattern;
    };
    bool lookUp(const Condition* conditions, int count, Space space,
                std::vector<qint64>& rows) const;
    bool holds(const Condition* conditions, int count, size_t row) const;
    uint32_t rowOf(Space space, uint32_t item) const
    {
        return space == Space::Slug        ? item
               : space == Space::Sinonimos ? bySinonimos[item]
                                           : byIngles[item];
    }
    // The suggestions, drawn from the column's texts in its order: all of
    // them, or only the candidates the indexes name (narrowed).
    QStringList suggestAmong(const QString& typed, lookup::SuggestFrom from, int max,
                             bool narrowed) const;
    // The places in the column's order of every text that may lie within
    // limit edits of q, ascending: those found through the sorted folded
    // terms (from their start) or the trigram lists (anywhere). False when
    // neither can narrow the search.
    bool suggestCandidates(const std::string& q, lookup::SuggestFrom from, int limit,
                           std::vector<uint32_t>* places) const;

    // Rows are held in slug order (SQLite's ORDER BY slug: NULL first, then
    // bytes compared as memcmp, ties by rowid), so the slug-ordered lists are
    // a straight scan.
    std::shared_ptr<std::vector<qint64>> rowid = std::make_shared<std::vector<qint64>>();
    // The arrays results are written into, kept between keystrokes.
    std::shared_ptr<ResultBuffers> results = ResultBuffers::make();
    std::vector<uint32_t> offsets[textColumns]; // into text; null for NULL
    std::vector<uint32_t> masks[textColumns];   // charBit of every byte up to the first NUL
    std::vector<uint32_t> tema;                 // into temaValues; null for NULL
    // The same a byte a row when there are fewer themes than fewNull (then
    // tema is empty), fewNull for NULL.
    static constexpr uint8_t fewNull = 0xFF;
    std::vector<uint8_t> temaFew;
    std::vector<uint8_t> flags;
    // Equality with a bound value reads a text up to its NUL; a column whose
    // values hold one inside leaves those statements to SQLite.
    bool nulInside[textColumns] = {};
    // nome and ingles compare as text with a bound text (TEXT or no affinity),
    // and no column is named "" (which `""` would then name).
    bool picksAnswered = false;
    // A bit per row rather than a list of them: a quiz kind's rows are most
    // of the table, and a list was 4 bytes a row for each kind asked.
    struct Candidates
    {
        bool everyRow = false;
        size_t count = 0;
        std::vector<uint64_t> bits;
        std::vector<uint32_t> before; // rows set in the words before each
        // The j-th row set, ascending (j < count).
        uint32_t at(size_t j) const
        {
            const size_t w = size_t(std::upper_bound(before.begin(), before.end(), uint32_t(j)) -
                                    before.begin()) -
                             1;
            uint64_t word = bits[w];
            for (size_t k = j - before[w]; k > 0; --k)
                word &= word - 1;
            return uint32_t(w * 64 + size_t(std::countr_zero(word)));
        }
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
    std::vector<char> foldedText;
    // Offsets from foldedFrom on are into foldedText, those below it into
    // text (see buildFolded).
    uint32_t foldedFrom = 0;
    const char* foldedAt(uint32_t o) const
    {
        return o < foldedFrom ? text.data() + o : foldedText.data() + (o - foldedFrom);
    }
    // When every folded slug shares the folded term's text, the slug keeps
    // no arrays of its own: its offsets and masks are the term's, read
    // through these (the arrays of each column otherwise), and its sorted
    // order is the term's too. At a million entries that is 11 MB less.
    bool foldedSlugIsTerm = false;
    const uint32_t* foldedOffsetAt[textColumns] = {};
    const uint32_t* foldedMaskAt[textColumns] = {};
    const std::vector<uint32_t>& foldedPrefixOrderOf(Column c) const
    {
        return foldedPrefixOrder[c == Nome || foldedSlugIsTerm ? 1 : 0];
    }
    bool foldedLike(const Pattern& p, Column c, size_t row) const
    {
        if ((foldedMaskAt[c][row] & p.needs) != p.needs) return false;
        if (p.maskDecides) return true;
        const uint32_t o = foldedOffsetAt[c][row];
        if (o == null ||
            (p.first >= 0 && int(sqlitelike::foldAscii(uint8_t(*foldedAt(o)))) != p.first))
            return false;
        return p.anything || sqlitelike::match(p.bytes.constData(), foldedAt(o));
    }
    std::string_view exactText(Column c, size_t row) const
    {
        const uint32_t o = offsets[c][row];
        return o == null ? std::string_view() : std::string_view(text.data() + o);
    }
    std::string_view foldedOf(Column c, size_t row) const
    {
        const uint32_t o = foldedOffsetAt[c][row];
        return o == null ? std::string_view() : std::string_view(foldedAt(o));
    }

    // The lookup's indexes (searchindex.cpp, built by buildLookup).
    //
    // A row of a column is irregular when LIKE may read its text otherwise
    // than as its bytes (not UTF-8, or holding U+FFFD, U+FFFE or U+FFFF,
    // which it reads alike) or its folded text holds an ASCII capital: the
    // indexes may miss it, so it is always checked. There are next to none.
    std::vector<uint8_t> irregular;                    // per row, a bit per column
    std::vector<uint32_t> irregularItems[textColumns]; // in the column's own space
    // The rows whose term or slug is not empty (as LIKE reads it), ordered
    // by that text with ASCII capitals read as small; the slug's order is
    // the rows from slugOrderFrom on, as they are, when that is already it.
    std::vector<uint32_t> prefixOrder[2]; // Slug, Nome
    bool slugOrderIsPlain = false;
    uint32_t slugOrderFrom = 0;
    // The same for the folded texts, ordered by their bytes.
    std::vector<uint32_t> foldedPrefixOrder[2]; // Slug, Nome
    // Trigram lists of the folded texts: of term and slug together (items
    // are positions), of the synonyms (places in bySinonimos) and of the
    // English texts (places in byIngles).
    TrigramIndex grams[3];
    const TrigramIndex& gramsOf(Column c) const
    {
        return grams[c == Sinonimos ? 1 : c == Ingles ? 2 : 0];
    }
    // Lists of the two-byte runs of the exact texts, in the same three
    // spaces: a piece of two bytes (two letters, one accented letter) is
    // found there without reading the texts.
    TrigramIndex pairs[3] = {TrigramIndex(2), TrigramIndex(2), TrigramIndex(2)};
    const TrigramIndex& pairsOf(Column c) const
    {
        return pairs[c == Sinonimos ? 1 : c == Ingles ? 2 : 0];
    }
    Space spaceOf(Column c) const
    {
        return c == Sinonimos ? Space::Sinonimos : c == Ingles ? Space::Ingles : Space::Slug;
    }

    // The linked terms: each distinct folded term with its first row in
    // slug order, in an open-addressing table of positions.
    std::vector<uint32_t> headwordSlots;
    int headwordWords = 0; // the most words a term has (at most maxLinkWords)
    long headwordOf(std::string_view folded) const;

    BuildTimes times;

    // The lookup lists made after the rest (buildListsLater), and the thread
    // making them, joined when the index goes.
    void buildListsLater();
    struct Lists
    {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        std::atomic<bool> ready{false};
        std::thread thread;
        ~Lists()
        {
            if (thread.joinable()) thread.join();
        }
    };

    // The definitions' words and the thread that reads them
    // (definitionindex.cpp); the thread is called off and joined when the
    // index goes.
    struct DefinitionsBuild;
    std::unique_ptr<DefinitionsBuild> definitions;
    // Starts the reading thread when it has not started; the words when read.
    const DefinitionIndex* definitionsOf(sqlite3* db) const;
    bool runDefinitions(sqlite3* db, const QString& typed, Rows* out) const;

    // Last, so that its thread is joined before anything it builds goes.
    std::unique_ptr<Lists> lists;
};
