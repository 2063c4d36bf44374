/*
 * Builds and queries the posting lists. appendKeys and settleKeys turn query text into sorted
 * distinct keys. After build's counting pass, finishCounting assigns each list its byte range, and
 * candidates intersects the gap-coded lists, rarest first. Query keys are rolled exactly as build
 * rolls the stored ones, so the two always match.
 */
#include "trigramindex.h"

#include "textsort.h"

// Rolls a key over the text, shifting in one lowered byte at a time and masking to width bytes.
// With width 3, "Abcd" pushes "abc" then "bcd". A text shorter than width adds nothing.
void TrigramIndex::appendKeys(std::string_view text, std::vector<uint32_t>* keys, int width)
{
    if (text.size() < size_t(width)) return;
    auto at = [&](size_t i) { return uint32_t(textsort::lowerAscii(uint8_t(text[i]))); };
    const uint32_t keep = width == 3 ? 0xFFFFFF : 0xFFFF;
    uint32_t key = width == 3 ? (at(0) << 8) | at(1) : at(0);
    for (size_t i = size_t(width) - 1; i < text.size(); ++i) {
        key = ((key << 8) | at(i)) & keep;
        keys->push_back(key);
    }
}

void TrigramIndex::settleKeys(std::vector<uint32_t>* keys)
{
    std::sort(keys->begin(), keys->end());
    keys->erase(std::unique(keys->begin(), keys->end()), keys->end());
}

// Each list's start is the running sum of the earlier lists' byte sizes (sizes 3 and 5 give starts
// 0 and 3 and 8 bytes of data). Entries are then reset to count 0, with bytes set to their start,
// so build's writing pass repeats the counting and uses bytes as its write cursor.
void TrigramIndex::finishCounting(Table& table, std::vector<uint32_t>& touched)
{
    std::sort(touched.begin(), touched.end());
    keys = touched;
    starts.resize(keys.size());
    counts.resize(keys.size());
    size_t bytes = 0;
    total = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        Entry& e = table[keys[i]];
        starts[i] = uint32_t(bytes);
        counts[i] = e.count;
        bytes += e.bytes;
        total += e.count;
        e = {0, 0, starts[i]};
    }
    data.assign(bytes, 0);
}

long TrigramIndex::slotOf(uint32_t key) const
{
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    return it != keys.end() && *it == key ? long(it - keys.begin()) : -1;
}

uint32_t TrigramIndex::count(uint32_t key) const
{
    const long slot = slotOf(key);
    return slot < 0 ? 0 : counts[size_t(slot)];
}

// Gaps are summed from 0, so the first stored value is the first item itself.
std::vector<uint32_t> TrigramIndex::decode(size_t slot) const
{
    std::vector<uint32_t> items(counts[slot]);
    const uint8_t* p = data.data() + starts[slot];
    uint32_t item = 0;
    for (uint32_t& out : items) {
        item += lookup::varint::read(p);
        out = item;
    }
    return items;
}

// Merges two ascending sequences, reading the list forward once.
std::vector<uint32_t> TrigramIndex::intersect(const std::vector<uint32_t>& items, size_t slot) const
{
    std::vector<uint32_t> kept;
    kept.reserve(items.size());
    const uint8_t* p = data.data() + starts[slot];
    uint32_t item = 0;
    size_t left = counts[slot];
    auto next = [&] {
        item += lookup::varint::read(p);
        --left;
    };
    if (left == 0) return kept;
    next();
    for (const uint32_t wanted : items) {
        while (item < wanted && left > 0)
            next();
        if (item == wanted) kept.push_back(wanted);
        // Every later wanted item is larger, so none can match.
        if (item < wanted) break; // the list ended below it
    }
    return kept;
}

std::vector<uint32_t> TrigramIndex::candidates(std::vector<uint32_t> wanted) const
{
    settleKeys(&wanted);
    std::vector<std::pair<uint32_t, size_t>> lists; // (count, slot), rarest first
    for (const uint32_t k : wanted) {
        const long slot = slotOf(k);
        // A key with no list means no item holds every key. An empty key list also yields nothing
        // rather than every item.
        if (slot < 0) return {};
        lists.push_back({counts[size_t(slot)], size_t(slot)});
    }
    if (lists.empty()) return {};
    std::sort(lists.begin(), lists.end());
    std::vector<uint32_t> items = decode(lists[0].second);
    for (size_t i = 1; i < lists.size() && !items.empty(); ++i) {
        // Reading a list costs about as much per item as checking a
        // candidate does: past some length it is cheaper to check.
        if (lists[i].first > 16 * items.size()) break;
        items = intersect(items, lists[i].second);
    }
    return items;
}
