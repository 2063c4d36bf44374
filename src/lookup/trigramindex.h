#pragma once

#include "varint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

// Posting lists of the three-byte runs ("trigrams") of numbered texts, ASCII
// capitals read as small: which items hold a run. A text holding a piece of
// three bytes or more holds each of its trigrams, so the items holding all
// of a piece's trigrams are the only ones that can hold the piece; the
// caller checks those few with the real rule.
//
// Made with width 2, the lists are of two-byte runs instead: there a list
// names exactly the items holding its run, which answers the short pieces
// (two letters, one accented letter) that select too little for trigrams.
//
// Each list is kept as the gaps between its ascending items, seven bits a
// byte (a byte or two for most gaps), about a third of plain numbers.
class TrigramIndex
{
public:
    explicit TrigramIndex(int width = 3) : width(width) {}

    // The trigrams (or runs of width bytes) of a text, appended (unsorted,
    // repeated).
    static void appendKeys(std::string_view text, std::vector<uint32_t>* keys, int width = 3);
    int runWidth() const { return width; }
    // Sorted and each once.
    static void settleKeys(std::vector<uint32_t>* keys);

    // Builds from items 0 .. n - 1; texts(item, views) appends the item's
    // texts to views.
    template <class Texts> void build(uint32_t n, const Texts& texts);

    // How many items hold the key.
    uint32_t count(uint32_t key) const;
    // Items, ascending, among which is every item holding all of the keys:
    // the rarest lists intersected until the rest would cost more to read
    // than the candidates cost to check.
    std::vector<uint32_t> candidates(std::vector<uint32_t> keys) const;

    size_t memoryBytes() const { return keys.capacity() * sizeof(uint32_t) * 3 + data.capacity(); }
    size_t postings() const { return total; }
    // False before it is built (an empty index): ask
    // the texts themselves.
    bool ready() const { return made; }

private:
    struct Entry
    {
        uint32_t count, last, bytes;
    };
    // One entry per possible key, in blocks of 256 made when a key of theirs
    // is first met: the trigrams of a dictionary's texts are a few thousand
    // of the sixteen million, and most share their first two bytes.
    struct Table
    {
        std::vector<std::unique_ptr<Entry[]>> blocks{size_t(1) << 16};
        Entry& operator[](uint32_t key)
        {
            std::unique_ptr<Entry[]>& block = blocks[key >> 8];
            if (!block) block = std::make_unique<Entry[]>(256);
            return block[key & 0xFF];
        }
    };
    static uint32_t lower(char c)
    {
        const auto b = static_cast<unsigned char>(c);
        return b >= 'A' && b <= 'Z' ? uint32_t(b + ('a' - 'A')) : uint32_t(b);
    }
    void finishCounting(Table& table, std::vector<uint32_t>& touched);
    std::vector<uint32_t> decode(size_t slot) const;
    std::vector<uint32_t> intersect(const std::vector<uint32_t>& items, size_t slot) const;
    long slotOf(uint32_t key) const;

    std::vector<uint32_t> keys;   // sorted
    std::vector<uint32_t> starts; // byte offset of each key's list in data
    std::vector<uint32_t> counts; // items in each key's list
    std::vector<uint8_t> data;
    size_t total = 0;
    bool made = false;
    int width = 3;
};

template <class Texts> void TrigramIndex::build(uint32_t n, const Texts& texts)
{
    Table table;
    std::vector<uint32_t> touched;
    std::vector<std::string_view> views;
    // Each key of an item once: items come in ascending order, so a key
    // whose list already ends with the item is a repeat.
    auto eachKey = [&](uint32_t item, auto use) {
        views.clear();
        texts(item, views);
        for (const std::string_view v : views) {
            if (v.size() < size_t(width)) continue;
            const uint32_t keep = width == 3 ? 0xFFFFFF : 0xFFFF;
            uint32_t key =
                width == 3 ? (uint32_t(lower(v[0])) << 8) | lower(v[1]) : uint32_t(lower(v[0]));
            for (size_t i = size_t(width) - 1; i < v.size(); ++i) {
                key = ((key << 8) | lower(v[i])) & keep;
                Entry& e = table[key];
                if (e.count > 0 && e.last == item) continue;
                use(key, e);
            }
        }
    };
    // Counted first, with the bytes each list takes, then written in place.
    for (uint32_t item = 0; item < n; ++item) {
        eachKey(item, [&](uint32_t key, Entry& e) {
            if (e.count == 0) touched.push_back(key);
            e.bytes += lookup::varint::size(e.count == 0 ? item : item - e.last);
            e.last = item;
            ++e.count;
        });
    }
    finishCounting(table, touched);
    for (uint32_t item = 0; item < n; ++item) {
        eachKey(item, [&](uint32_t, Entry& e) {
            const uint32_t gap = e.count == 0 ? item : item - e.last;
            e.last = item;
            ++e.count;
            e.bytes += lookup::varint::write(data.data() + e.bytes, gap);
        });
    }
    made = true;
}
