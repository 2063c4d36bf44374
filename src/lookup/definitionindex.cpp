#include "definitionindex.h"

#include "fold.h"
#include "searchindex.h"
#include "searchindexparts.h"
#include "varint.h"

#include <QElapsedTimer>
#include <algorithm>
#include <bit>
#include <condition_variable>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

// Freed memory given back to the system, wherever it lies in the heap.
void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The bit of a small ASCII letter; 0 for any other byte. Folded words hold
// no capitals, and a one-digit word is found through the words themselves
// (digits are rare), which keeps the table at four bytes an entry.
uint32_t charBit(unsigned char b)
{
    return b >= 'a' && b <= 'z' ? uint32_t(1) << (b - 'a') : 0;
}

void appendGap(std::vector<uint8_t>& data, size_t& at, uint32_t gap)
{
    at += lookup::varint::write(data.data() + at, gap);
}

// Builds a word list in two passes over the texts (counted, then written in
// place), so that the build never holds the lists twice. The distinct words
// are numbered in an open-addressing table whose place holds all a pass needs
// of its word but its text: its id, a tag from its hash (so that a look-up
// reads a word's text only when it is nearly surely the one), the last entry
// seen and its list's size, then where its list is written. The definitions
// of a million entries hold half a million distinct words; nearly every
// look-up misses the caches, and a place of 16 bytes keeps the table (a
// million places) half the size the build's peak memory would otherwise
// carry, at one more read, of the word's text, per look-up. Before the
// second pass, whose lists are made beside it, the table is made to fit the
// words found (three quarters full): places are found by the hash's high
// bits scaled to the table's size, which need not be a power of two.
class WordsBuilder
{
public:
    std::vector<char> text;       // the words, each NUL-ended
    std::vector<uint32_t> starts; // of each word in text

    struct Place
    {
        uint32_t id1;   // id + 1; 0 when the place is free
        uint32_t tag;   // the hash's low half
        uint32_t last1; // the last entry holding it, + 1; 0 for none yet
        uint32_t size;  // its list's bytes (first pass), then where it goes on
    };
    static_assert(sizeof(Place) == 16);

    // Room for more new words without growing, so that places asked for
    // ahead (prefetch) stay where they are.
    void reserve(size_t more)
    {
        if (complete || 4 * (starts.size() + more) <= 3 * places.size()) return;
        rehash(std::max({size_t(1024), places.size() * 2, (starts.size() + more) * 4 / 3 + 1}));
    }
    // The table made to hold the words found at three quarters full; no word
    // is added after.
    void fit()
    {
        rehash(std::max<size_t>(1024, starts.size() * 4 / 3 + 1));
        complete = true;
    }
    void prefetch(size_t hash) const { __builtin_prefetch(&places[slotOf(hash)]); }
    // The word's place, the word added when new; room reserved before.
    Place& placeOf(std::string_view word, size_t hash)
    {
        const uint32_t tag = tagOf(hash);
        for (size_t at = slotOf(hash);; at = at + 1 == places.size() ? 0 : at + 1) {
            Place& p = places[at];
            if (p.id1 == 0) {
                p.id1 = uint32_t(starts.size()) + 1;
                p.tag = tag;
                p.last1 = 0;
                p.size = 0;
                starts.push_back(uint32_t(text.size()));
                text.insert(text.end(), word.begin(), word.end());
                text.push_back('\0');
                return p;
            }
            if (p.tag == tag && wordOf(p.id1 - 1) == word) return p;
        }
    }
    // Calls each(id, place) for every word.
    template <typename Each> void forEach(Each each)
    {
        for (Place& p : places)
            if (p.id1) each(p.id1 - 1, p);
    }
    void release() { std::vector<Place>().swap(places); }
    // FNV-1a over the word: short words, and the place comes from the high
    // bits and the tag from the low ones, which the last step mixes well
    // enough at a fraction of a general hash's cost.
    static size_t hashOf(std::string_view v)
    {
        uint64_t h = 1469598103934665603ull;
        for (const char c : v)
            h = (h ^ uint8_t(c)) * 1099511628211ull;
        return size_t(h ^ (h >> 29));
    }

private:
    std::vector<Place> places;
    bool complete = false;
    static uint32_t tagOf(size_t hash) { return uint32_t(hash); }
    size_t slotOf(size_t hash) const
    {
        return size_t((static_cast<unsigned __int128>(hash) * places.size()) >> 64);
    }
    std::string_view wordOf(uint32_t id) const
    {
        const size_t from = starts[id];
        const size_t to = id + 1 < starts.size() ? starts[id + 1] : text.size();
        return std::string_view(text.data() + from, to - from - 1);
    }
    void rehash(size_t size)
    {
        std::vector<Place> old(size);
        old.swap(places);
        for (const Place& p : old) {
            if (!p.id1) continue;
            size_t at = slotOf(hashOf(wordOf(p.id1 - 1)));
            while (places[at].id1 != 0)
                at = at + 1 == places.size() ? 0 : at + 1;
            places[at] = p;
        }
    }
};

// Each entry's position in slug order, the entries numbered in rowid order.
// Rowids are nearly always dense: a table over their range then sorts them
// in one pass without the pairs a sort would need.
std::vector<uint32_t> positionsByRowid(const std::vector<long long>& rowids)
{
    const size_t n = rowids.size();
    std::vector<uint32_t> out;
    if (n == 0) return out;
    const auto [lo, hi] = std::minmax_element(rowids.begin(), rowids.end());
    const auto range = static_cast<unsigned long long>(*hi) - static_cast<unsigned long long>(*lo);
    if (range < 2 * static_cast<unsigned long long>(n)) {
        constexpr uint32_t none = 0xFFFFFFFFu;
        out.assign(size_t(range) + 1, none);
        for (size_t i = 0; i < n; ++i)
            out[size_t(static_cast<unsigned long long>(rowids[i]) -
                       static_cast<unsigned long long>(*lo))] = uint32_t(i);
        size_t kept = 0;
        for (const uint32_t position : out)
            if (position != none) out[kept++] = position;
        out.resize(n);
        out.shrink_to_fit();
        return out;
    }
    std::vector<std::pair<long long, uint32_t>> pairs(n);
    for (size_t i = 0; i < n; ++i)
        pairs[i] = {rowids[i], uint32_t(i)};
    std::sort(pairs.begin(), pairs.end());
    out.resize(n);
    for (size_t e = 0; e < n; ++e)
        out[e] = pairs[e].second;
    return out;
}

} // namespace

size_t DefinitionIndex::Words::memoryBytes() const
{
    return text.capacity() + (starts.capacity() + entries.capacity()) * sizeof(uint32_t) +
           data.capacity();
}

size_t DefinitionIndex::memoryBytes() const
{
    return terms.memoryBytes() + definitions.memoryBytes() +
           definitionChars.capacity() * sizeof(uint32_t) + positionOf.capacity() * sizeof(uint32_t);
}

bool DefinitionIndex::build(sqlite3* db, const std::vector<long long>& rowidsInSlugOrder,
                            const std::atomic<bool>* cancel)
{
    QElapsedTimer clock;
    clock.start();
    const size_t n = rowidsInSlugOrder.size();
    positionOf = positionsByRowid(rowidsInSlugOrder);
    definitionChars.assign(n, 0);
    // The definitions, then the terms, each in two passes of its own: one
    // table of words at a time, which keeps the build's peak memory lower
    // than reading both columns together would (the table is read four
    // times). The definitions come first as their table is the larger (half
    // a million words at a million entries against a quarter): the terms'
    // smaller one is then the one made beside finished lists.
    const char* const reads[2] = {"SELECT rowid, significado FROM verbetes ORDER BY rowid",
                                  "SELECT rowid, nome FROM verbetes ORDER BY rowid"};
    Words* lists[2] = {&definitions, &terms};
    for (int c = 0; c < 2; ++c) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, reads[c], -1, &st, nullptr) != SQLITE_OK) return false;
        WordsBuilder b;
        Words& w = *lists[c];
        // Calls each(entry, word, place) for every folded word; false when
        // the table is not the one the rowids came from (it changed
        // meanwhile) or the build was called off. A text's words are all
        // folded and their places asked for before the first is used, so
        // that the table's cache misses overlap.
        auto eachWord = [&](auto each) {
            sqlite3_reset(st);
            std::vector<std::string> words;
            std::vector<size_t> hashes;
            uint32_t entry = 0;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (entry >= n ||
                    rowidsInSlugOrder[positionOf[entry]] != sqlite3_column_int64(st, 0))
                    return false;
                if ((entry & 1023) == 0 && cancel && cancel->load(std::memory_order_relaxed))
                    return false;
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                if (sqlite3_column_type(st, 1) != SQLITE_NULL && bytes) {
                    textfold::FoldedWords folded(
                        std::string_view(bytes, size_t(sqlite3_column_bytes(st, 1))));
                    size_t count = 0;
                    for (;; ++count) {
                        if (count == words.size()) words.emplace_back();
                        if (!folded.next(&words[count])) break;
                    }
                    b.reserve(count);
                    hashes.resize(count);
                    for (size_t i = 0; i < count; ++i) {
                        hashes[i] = WordsBuilder::hashOf(words[i]);
                        b.prefetch(hashes[i]);
                    }
                    for (size_t i = 0; i < count; ++i)
                        each(entry, words[i], b.placeOf(words[i], hashes[i]));
                }
                ++entry;
            }
            return rc == SQLITE_DONE && entry == n;
        };
        const bool counted =
            eachWord([&](uint32_t entry, const std::string& word, WordsBuilder::Place& p) {
                if (c == 0)
                    for (const char ch : word)
                        definitionChars[entry] |= charBit(static_cast<unsigned char>(ch));
                if (p.last1 == entry + 1) return;
                p.size += lookup::varint::size(p.last1 == 0 ? entry : entry - (p.last1 - 1));
                p.last1 = entry + 1;
            });
        if (!counted) {
            sqlite3_finalize(st);
            return false;
        }
        // Every word is known now: their texts at their size before the
        // lists are made beside them.
        b.text.shrink_to_fit();
        b.starts.shrink_to_fit();
        releaseFreedMemory();
        b.fit();
        const size_t count = b.starts.size();
        w.entries.assign(count + 1, 0);
        b.forEach([&](uint32_t id, WordsBuilder::Place& p) { w.entries[id + 1] = p.size; });
        for (size_t id = 0; id < count; ++id)
            w.entries[id + 1] += w.entries[id];
        b.forEach([&](uint32_t id, WordsBuilder::Place& p) {
            p.size = w.entries[id];
            p.last1 = 0;
        });
        // The lists are the build's largest block, a mapping of their own:
        // what the first pass freed (the table's and the texts' earlier,
        // smaller sizes) goes back first, or the peak would hold both.
        releaseFreedMemory();
        w.data.resize(w.entries[count]);
        const bool written =
            eachWord([&](uint32_t entry, const std::string&, WordsBuilder::Place& p) {
                if (p.last1 == entry + 1) return;
                size_t where = p.size;
                appendGap(w.data, where, p.last1 == 0 ? entry : entry - (p.last1 - 1));
                p.size = uint32_t(where);
                p.last1 = entry + 1;
            });
        sqlite3_finalize(st);
        if (!written) return false;
        b.release();
        w.text = std::move(b.text);
        w.starts = std::move(b.starts);
    }
    ms = double(clock.nsecsElapsed()) / 1e6;
    return true;
}

void DefinitionIndex::Words::holding(std::string_view word, std::vector<uint64_t>* bits) const
{
    // The words containing it, found in the whole block at once; a match
    // never spans two words, as a typed word holds no NUL.
    const char* const base = text.data();
    const char* const end = base + text.size();
    const std::string_view block(base, text.size());
    const char* from = base;
    const bool plain = word.find('\0') == std::string_view::npos;
    while (from < end) {
        const char* hit = from;
        if (plain) {
            const size_t found = block.find(word, size_t(from - base));
            if (found == std::string_view::npos) break;
            hit = base + found;
        }
        // The word the match falls in.
        const auto it = std::upper_bound(starts.begin(), starts.end(), uint32_t(hit - base));
        const size_t id = size_t(it - starts.begin()) - 1;
        const char* const wordEnd =
            id + 1 < starts.size() ? base + starts[id + 1] : end; // past its NUL
        if (plain || std::string_view(base + starts[id], size_t(wordEnd - base - starts[id] - 1))
                             .find(word) != std::string_view::npos) {
            const uint8_t* p = data.data() + entries[id];
            const uint8_t* const stop = data.data() + entries[id + 1];
            uint32_t entry = 0;
            while (p < stop) {
                entry += lookup::varint::read(p);
                (*bits)[entry >> 6] |= uint64_t(1) << (entry & 63);
            }
        }
        from = wordEnd;
    }
}

void DefinitionIndex::find(const std::vector<std::string>& words, std::vector<uint64_t>* byTerm,
                           std::vector<uint64_t>* byDefinition) const
{
    const size_t n = positionOf.size();
    const size_t blocks = (n + 63) / 64;
    std::vector<uint64_t> inTerm(blocks, ~uint64_t(0)), inDefinition(blocks, ~uint64_t(0)), one;
    for (const std::string& w : words) {
        one.assign(blocks, 0);
        terms.holding(w, &one);
        for (size_t b = 0; b < blocks; ++b)
            inTerm[b] &= one[b];
        const uint32_t bit = w.size() == 1 ? charBit(static_cast<unsigned char>(w[0])) : 0;
        if (bit) {
            // One letter: the entries whose words hold it.
            for (size_t b = 0; b < blocks; ++b) {
                uint64_t kept = 0;
                const size_t first = b * 64, last = std::min(n, first + 64);
                for (size_t e = first; e < last; ++e)
                    kept |= uint64_t((definitionChars[e] & bit) != 0) << (e - first);
                inDefinition[b] &= kept;
            }
        } else {
            one.assign(blocks, 0);
            definitions.holding(w, &one);
            for (size_t b = 0; b < blocks; ++b)
                inDefinition[b] &= one[b];
        }
    }
    // From entries to positions. A one-letter word selects most entries: the
    // bits are the answer's only copy until the rows are written, as lists of
    // positions grown a row at a time cost more in fresh pages than in work.
    byTerm->assign(blocks, 0);
    byDefinition->assign(blocks, 0);
    uint64_t* const first = byTerm->data();
    uint64_t* const second = byDefinition->data();
    for (size_t b = 0; b < blocks; ++b) {
        const uint32_t* const at = positionOf.data() + b * 64;
        for (uint64_t term = inTerm[b]; term; term &= term - 1) {
            const uint32_t p = at[std::countr_zero(term)];
            first[p >> 6] |= uint64_t(1) << (p & 63);
        }
        for (uint64_t def = inDefinition[b] & ~inTerm[b]; def; def &= def - 1) {
            const uint32_t p = at[std::countr_zero(def)];
            second[p >> 6] |= uint64_t(1) << (p & 63);
        }
    }
}

// The search index's side: the definitions' words read once, on a thread of
// their own.

struct SearchIndex::DefinitionsBuild
{
    std::mutex lock;
    bool started = false;
    bool finished = false;
    std::unique_ptr<DefinitionIndex> index; // set when finished and read
    std::vector<std::function<void()>> waiting;
    std::condition_variable done;
    std::atomic<bool> ready{false};
    std::atomic<bool> cancel{false};
    std::thread thread;

    ~DefinitionsBuild()
    {
        cancel = true;
        if (thread.joinable()) thread.join();
    }
    void finish(std::unique_ptr<DefinitionIndex> built)
    {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> hold(lock);
            index = std::move(built);
            finished = true;
            ready = index != nullptr;
            calls.swap(waiting);
        }
        done.notify_all();
        for (const auto& call : calls)
            call();
    }
};

SearchIndex::SearchIndex()
    : definitions(std::make_unique<DefinitionsBuild>()), lists(std::make_unique<Lists>())
{
}
SearchIndex::~SearchIndex() = default;

namespace {

// The words of a file's definitions, read through a connection of its own
// inside one read transaction.
std::unique_ptr<DefinitionIndex> readDefinitions(const QByteArray& file,
                                                 const std::vector<long long>& rowids,
                                                 const std::atomic<bool>& cancel)
{
    // Unless the process keeps one heap for all threads (the program does),
    // this thread's allocations come from an arena of its own, which cannot
    // reuse what the index's build freed on another: that is given back first,
    // and the build's own scratch after it, or the peak would hold both.
    releaseFreedMemory();
    sqlite3* own = nullptr;
    auto built = std::make_unique<DefinitionIndex>();
    bool ok = sqlite3_open_v2(file.constData(), &own, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK &&
              sqlite3_exec(own, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              built->build(own, rowids, &cancel);
    sqlite3_close_v2(own);
    if (!ok) built.reset();
    releaseFreedMemory();
    return built;
}

} // namespace

const DefinitionIndex* SearchIndex::definitionsOf(sqlite3* db) const
{
    DefinitionsBuild& d = *definitions;
    if (d.ready.load(std::memory_order_acquire)) return d.index.get();
    std::unique_lock<std::mutex> hold(d.lock);
    if (d.started) return nullptr;
    d.started = true;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file) {
        // No other connection can read a database without a file.
        hold.unlock();
        auto built = std::make_unique<DefinitionIndex>();
        if (!built->build(db, *rowid)) built.reset();
        d.finish(std::move(built));
        return d.index.get();
    }
    // The thread keeps the rowids alive by their own pointer, not the index:
    // the index's end calls the thread off and joins it.
    d.thread = std::thread([&d, rowids = rowid, results = results, path = QByteArray(file)] {
        // The results' kept pages are not held through the read's peak; it
        // trims every thread's heap anyway. Made ready again after it, here,
        // not at the next keystroke.
        results->release();
        std::unique_ptr<DefinitionIndex> read = readDefinitions(path, *rowids, d.cancel);
        if (read) results->prepare(rowids->size());
        d.finish(std::move(read));
    });
    return nullptr;
}

bool SearchIndex::definitionsReady() const
{
    return definitions->ready.load(std::memory_order_acquire);
}

void SearchIndex::whenDefinitionsReady(std::function<void()> done) const
{
    DefinitionsBuild& d = *definitions;
    {
        std::lock_guard<std::mutex> hold(d.lock);
        if (!d.finished) {
            d.waiting.push_back(std::move(done));
            return;
        }
    }
    done();
}

void SearchIndex::prepareDefinitionsAhead(sqlite3* db)
{
    if (const SearchIndex* index = of(db)) index->definitionsOf(db);
}

bool SearchIndex::runDefinitions(sqlite3* db, const QString& typed, Rows* out) const
{
    const QByteArray utf8 = typed.toUtf8();
    textfold::FoldedWords typedWords(std::string_view(utf8.constData(), size_t(utf8.size())));
    std::vector<std::string> words;
    std::string word;
    while (typedWords.next(&word))
        words.push_back(word);
    if (words.empty()) return false;
    const DefinitionIndex* index = definitionsOf(db);
    if (!index) {
        std::lock_guard<std::mutex> hold(definitions->lock);
        if (!definitions->finished) {
            // Not read yet: no rows until they are (definitionsReady()).
            *out = std::make_shared<std::vector<qint64>>();
            return true;
        }
        // Could not be read: left to SQLite.
        index = definitions->index.get();
        if (!index) return false;
    }
    std::vector<uint64_t> byTerm, byDefinition;
    index->find(words, &byTerm, &byDefinition);
    std::vector<qint64> rows = results->take();
    rows.reserve(searchindexparts::countBits(byTerm) + searchindexparts::countBits(byDefinition));
    const auto itself = [](uint32_t p) { return p; };
    searchindexparts::appendSetBits(byTerm, *rowid, rows, itself);
    searchindexparts::appendSetBits(byDefinition, *rowid, rows, itself);
    *out = results->share(std::move(rows));
    return true;
}

bool SearchIndex::prepareDefinitions(sqlite3* db)
{
    const SearchIndex* index = of(db);
    if (!index) return false;
    index->definitionsOf(db);
    DefinitionsBuild& d = *index->definitions;
    std::unique_lock<std::mutex> hold(d.lock);
    d.done.wait(hold, [&] { return d.finished; });
    return d.index != nullptr;
}

size_t SearchIndex::definitionsMemoryBytes() const
{
    return definitionsReady() ? definitions->index->memoryBytes() : 0;
}

double SearchIndex::definitionsBuildMs() const
{
    return definitionsReady() ? definitions->index->buildMs() : 0;
}
