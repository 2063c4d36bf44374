#pragma once

// Sorting many short texts in linear passes, shared by the parts of the
// search index; not for use outside them.
//
// Texts are ordered as memcmp orders them, the shorter first on a common
// beginning (SQLite's BINARY collation and string_view's order), or the same
// with ASCII capitals read as small ones (how LIKE compares them).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace textsort {

inline unsigned char lowerAscii(unsigned char b)
{
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

// An item and the first bytes of its text, the key it is sorted by.
struct Key
{
    uint64_t head;
    uint32_t item;
};

// Sorts by head, keeping the order of equal heads: a byte at a time from the
// last, eight passes over the keys whatever their number, so the cost per
// entry stays flat as the dictionary grows (a comparison sort's grows with
// its logarithm, and each comparison may read a text far away in memory).
void sortByHead(std::vector<Key>& keys);

// The sort key of a text from byte skip on: seven bytes (zero-padded), then
// the length left capped at 8, plus 1 so that every text follows NULL's 0.
// Texts with fewer than eight bytes left are ordered by it alone.
constexpr uint64_t longText = 9;
inline uint64_t headOf(std::string_view v, size_t skip, bool lower)
{
    v.remove_prefix(skip);
    unsigned char bytes[7] = {};
    std::memcpy(bytes, v.data(), std::min<size_t>(v.size(), 7));
    uint64_t head = 0;
    for (unsigned char b : bytes)
        head = (head << 8) | (lower ? lowerAscii(b) : b);
    return (head << 8) | (std::min<uint64_t>(v.size(), 8) + 1);
}

template <class Text>
void sortTies(std::vector<Key>& keys, size_t first, size_t last, size_t skip, const Text& text,
              bool lower);

// Keys [first, last) are sorted by heads taken after skip bytes. Each run of
// equal heads of texts with more than seven bytes left is ordered further.
template <class Text>
void settleTies(std::vector<Key>& keys, size_t first, size_t last, size_t skip, const Text& text,
                bool lower)
{
    for (size_t i = first; i < last;) {
        size_t end = i + 1;
        while (end < last && keys[end].head == keys[i].head)
            ++end;
        if (end - i > 1 && (keys[i].head & 0xFF) == longText)
            sortTies(keys, i, end, skip + 7, text, lower);
        i = end;
    }
}

// Keys [first, last) hold texts that agree on their first skip bytes and have
// more than seven left after them: ordered by the next seven, and so on, each
// text read once per level rather than once per comparison.
template <class Text>
void sortTies(std::vector<Key>& keys, size_t first, size_t last, size_t skip, const Text& text,
              bool lower)
{
    for (size_t i = first; i < last; ++i)
        keys[i].head = headOf(text(keys[i].item), skip, lower);
    std::stable_sort(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(last),
                     [](const Key& a, const Key& b) { return a.head < b.head; });
    settleTies(keys, first, last, skip, text, lower);
}

// The items in the order of their texts (text(item) gives a string_view),
// equal texts in the order given.
template <class Text>
std::vector<uint32_t> sorted(const std::vector<uint32_t>& items, const Text& text, bool lower)
{
    std::vector<Key> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys[i] = {headOf(text(items[i]), 0, lower), items[i]};
    sortByHead(keys);
    settleTies(keys, 0, keys.size(), 0, text, lower);
    std::vector<uint32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].item;
    return order;
}

// Compares the first bytes of a text (lowered when asked) with a beginning:
// <0, 0 (the text starts with it) or >0.
inline int compareStart(std::string_view text, std::string_view start, bool lower)
{
    const size_t n = std::min(text.size(), start.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = lower ? lowerAscii(static_cast<unsigned char>(text[i]))
                                      : static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(start[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return text.size() < start.size() ? -1 : 0;
}

// The order of two texts with ASCII capitals read as small.
inline int compareLowered(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = lowerAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = lowerAscii(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The run [first, last) of items 0 .. size - 1, sorted by their texts
// (textAt(i) gives the ith), whose texts start with a beginning (already
// lowered when lower is asked), by binary search.
template <class TextAt>
std::pair<size_t, size_t> startingWith(size_t size, const TextAt& textAt, std::string_view start,
                                       bool lower)
{
    size_t low = 0, high = size;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (compareStart(textAt(mid), start, lower) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    size_t end = low;
    high = size;
    while (end < high) {
        const size_t mid = end + (high - end) / 2;
        if (compareStart(textAt(mid), start, lower) <= 0)
            end = mid + 1;
        else
            high = mid;
    }
    return {low, end};
}

} // namespace textsort
