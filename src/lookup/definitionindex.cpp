#include "definitionindex.h"

#include "fold.h"
#include "searchindex.h"
#include "varint.h"

#include <QElapsedTimer>
#include <algorithm>
#include <bit>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

// The bit of an ASCII letter or digit; 0 for any other byte.
uint64_t charBit(unsigned char b)
{
    if (b >= 'a' && b <= 'z') return uint64_t(1) << (b - 'a');
    if (b >= 'A' && b <= 'Z') return uint64_t(1) << (26 + b - 'A');
    if (b >= '0' && b <= '9') return uint64_t(1) << (52 + b - '0');
    return 0;
}

void appendGap(std::vector<uint8_t>& data, size_t& at, uint32_t gap)
{
    at += lookup::varint::write(data.data() + at, gap);
}

// Builds a word list in two passes over the texts (counted, then written in
// place), so that the build never holds the lists twice. The distinct words
// are numbered in an open-addressing table over their text.
class WordsBuilder
{
public:
    std::vector<char> text;
    std::vector<uint32_t> starts, lengths, last, bytes, count;

    uint32_t idOf(std::string_view word)
    {
        if (2 * (starts.size() + 1) > places.size()) grow();
        const size_t mask = places.size() - 1;
        const size_t hash = hashOf(word);
        // A place holds the word's hash above its id + 1: most misses are
        // told by the hash, without reading the word.
        const uint64_t tag = uint64_t(uint32_t(hash >> 32)) << 32;
        for (size_t place = hash & mask;; place = (place + 1) & mask) {
            const uint64_t held = places[place];
            if (held == 0) {
                const auto id = uint32_t(starts.size());
                starts.push_back(uint32_t(text.size()));
                lengths.push_back(uint32_t(word.size()));
                text.insert(text.end(), word.begin(), word.end());
                text.push_back('\0');
                last.push_back(0);
                bytes.push_back(0);
                count.push_back(0);
                places[place] = tag | (id + 1);
                return id;
            }
            if ((held & ~uint64_t(0xFFFFFFFF)) == tag) {
                const auto id = uint32_t(held) - 1;
                if (wordOf(id) == word) return id;
            }
        }
    }
    // The entry holds the word: true the first time (entries come in
    // ascending order).
    bool first(uint32_t id, uint32_t entry) const { return count[id] == 0 || last[id] != entry; }

private:
    std::vector<uint64_t> places;
    static size_t hashOf(std::string_view v) { return std::hash<std::string_view>()(v); }
    std::string_view wordOf(uint32_t id) const { return {text.data() + starts[id], lengths[id]}; }
    void grow()
    {
        places.assign(std::max<size_t>(1024, places.size() * 2), 0);
        const size_t mask = places.size() - 1;
        for (uint32_t id = 0; id < starts.size(); ++id) {
            const size_t hash = hashOf(wordOf(id));
            size_t place = hash & mask;
            while (places[place] != 0)
                place = (place + 1) & mask;
            places[place] = (uint64_t(uint32_t(hash >> 32)) << 32) | (id + 1);
        }
    }
};

} // namespace

size_t DefinitionIndex::Words::memoryBytes() const
{
    return text.capacity() + (starts.capacity() + entries.capacity()) * sizeof(uint32_t) +
           data.capacity();
}

size_t DefinitionIndex::memoryBytes() const
{
    return terms.memoryBytes() + definitions.memoryBytes() +
           definitionChars.capacity() * sizeof(uint64_t) + positionOf.capacity() * sizeof(uint32_t);
}

bool DefinitionIndex::build(sqlite3* db, const std::vector<long long>& rowidsInSlugOrder)
{
    QElapsedTimer clock;
    clock.start();
    const size_t n = rowidsInSlugOrder.size();
    // Entries come in rowid order; their positions from the slug order.
    {
        std::vector<std::pair<long long, uint32_t>> pairs(n);
        for (size_t i = 0; i < n; ++i)
            pairs[i] = {rowidsInSlugOrder[i], uint32_t(i)};
        std::sort(pairs.begin(), pairs.end());
        positionOf.resize(n);
        for (size_t e = 0; e < n; ++e)
            positionOf[e] = pairs[e].second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT nome, significado FROM verbetes ORDER BY rowid", -1, &st,
                           nullptr) != SQLITE_OK)
        return false;
    // Calls each(entry, column, word) for every folded word, column 0 the
    // term and 1 the definition; false when the table changed meanwhile.
    auto eachWord = [&](auto each) {
        sqlite3_reset(st);
        std::string word;
        uint32_t entry = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (entry >= n) return false;
            for (int c = 0; c < 2; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) continue;
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                if (!bytes) continue;
                textfold::FoldedWords words(
                    std::string_view(bytes, size_t(sqlite3_column_bytes(st, c))));
                while (words.next(&word))
                    each(entry, c, word);
            }
            ++entry;
        }
        return rc == SQLITE_DONE && entry == n;
    };
    WordsBuilder built[2];
    definitionChars.assign(n, 0);
    const bool counted = eachWord([&](uint32_t entry, int c, const std::string& word) {
        WordsBuilder& b = built[c];
        const uint32_t id = b.idOf(word);
        if (c == 1)
            for (const char ch : word)
                definitionChars[entry] |= charBit(static_cast<unsigned char>(ch));
        if (!b.first(id, entry)) return;
        b.bytes[id] += lookup::varint::size(b.count[id] == 0 ? entry : entry - b.last[id]);
        b.last[id] = entry;
        ++b.count[id];
    });
    if (!counted) {
        sqlite3_finalize(st);
        return false;
    }
    Words* lists[2] = {&terms, &definitions};
    std::vector<uint32_t> at[2]; // where each word's list is written next
    for (int c = 0; c < 2; ++c) {
        Words& w = *lists[c];
        WordsBuilder& b = built[c];
        const size_t count = b.starts.size();
        w.entries.resize(count + 1);
        size_t dataBytes = 0;
        for (size_t id = 0; id < count; ++id) {
            w.entries[id] = uint32_t(dataBytes);
            dataBytes += b.bytes[id];
        }
        w.entries[count] = uint32_t(dataBytes);
        w.text = b.text;
        w.text.shrink_to_fit();
        w.starts = b.starts;
        w.starts.shrink_to_fit();
        w.data.resize(dataBytes);
        at[c].assign(w.entries.begin(), w.entries.end() - 1);
        std::fill(b.count.begin(), b.count.end(), 0);
        std::fill(b.last.begin(), b.last.end(), 0);
    }
    const bool written = eachWord([&](uint32_t entry, int c, const std::string& word) {
        WordsBuilder& b = built[c];
        const uint32_t id = b.idOf(word);
        if (!b.first(id, entry)) return;
        size_t where = at[c][id];
        appendGap(lists[c]->data, where, b.count[id] == 0 ? entry : entry - b.last[id]);
        at[c][id] = uint32_t(where);
        b.last[id] = entry;
        ++b.count[id];
    });
    sqlite3_finalize(st);
    ms = double(clock.nsecsElapsed()) / 1e6;
    return written;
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

void DefinitionIndex::find(const std::vector<std::string>& words, std::vector<uint32_t>* byTerm,
                           std::vector<uint32_t>* byDefinition) const
{
    const size_t n = positionOf.size();
    const size_t blocks = (n + 63) / 64;
    std::vector<uint64_t> inTerm(blocks, ~uint64_t(0)), inDefinition(blocks, ~uint64_t(0)), one;
    for (const std::string& w : words) {
        one.assign(blocks, 0);
        terms.holding(w, &one);
        for (size_t b = 0; b < blocks; ++b)
            inTerm[b] &= one[b];
        const uint64_t bit = w.size() == 1 ? charBit(static_cast<unsigned char>(w[0])) : 0;
        if (bit) {
            // One letter or digit: the entries whose words hold it.
            for (size_t b = 0; b < blocks; ++b) {
                uint64_t kept = 0;
                const size_t first = b * 64, last = std::min(n, first + 64);
                for (size_t e = first; e < last; ++e)
                    if (definitionChars[e] & bit) kept |= uint64_t(1) << (e - first);
                inDefinition[b] &= kept;
            }
        } else {
            one.assign(blocks, 0);
            definitions.holding(w, &one);
            for (size_t b = 0; b < blocks; ++b)
                inDefinition[b] &= one[b];
        }
    }
    // From entries to positions, then in slug order.
    std::vector<uint64_t> first((n + 63) / 64), second((n + 63) / 64);
    for (size_t b = 0; b < blocks; ++b) {
        for (uint64_t term = inTerm[b]; term; term &= term - 1) {
            const uint32_t p = positionOf[b * 64 + size_t(std::countr_zero(term))];
            first[p >> 6] |= uint64_t(1) << (p & 63);
        }
        for (uint64_t def = inDefinition[b] & ~inTerm[b]; def; def &= def - 1) {
            const uint32_t p = positionOf[b * 64 + size_t(std::countr_zero(def))];
            second[p >> 6] |= uint64_t(1) << (p & 63);
        }
    }
    auto collect = [](const std::vector<uint64_t>& bits, std::vector<uint32_t>* out) {
        for (size_t b = 0; b < bits.size(); ++b)
            for (uint64_t v = bits[b]; v; v &= v - 1)
                out->push_back(uint32_t(b * 64 + size_t(std::countr_zero(v))));
    };
    collect(first, byTerm);
    collect(second, byDefinition);
}

// The search index's side: the definitions' words read once, at the first
// query that needs them.

SearchIndex::SearchIndex() = default;
SearchIndex::~SearchIndex() = default;

const DefinitionIndex* SearchIndex::definitionsOf(sqlite3* db) const
{
    std::call_once(definitionsOnce, [&] {
        auto built = std::make_unique<DefinitionIndex>();
        if (built->build(db, *rowid)) definitions = std::move(built);
    });
    return definitions.get();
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
    if (!index) return false;
    std::vector<uint32_t> byTerm, byDefinition;
    index->find(words, &byTerm, &byDefinition);
    auto rows = std::make_shared<std::vector<qint64>>();
    rows->reserve(byTerm.size() + byDefinition.size());
    for (const uint32_t p : byTerm)
        rows->push_back((*rowid)[p]);
    for (const uint32_t p : byDefinition)
        rows->push_back((*rowid)[p]);
    *out = std::move(rows);
    return true;
}

bool SearchIndex::prepareDefinitions(sqlite3* db)
{
    const SearchIndex* index = of(db);
    return index && index->definitionsOf(db);
}

size_t SearchIndex::definitionsMemoryBytes() const
{
    return definitions ? definitions->memoryBytes() : 0;
}

double SearchIndex::definitionsBuildMs() const
{
    return definitions ? definitions->buildMs() : 0;
}
