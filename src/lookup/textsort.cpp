/*
 * Sorts keys by their 64-bit head with a least-significant-byte radix sort. All eight byte
 * histograms are filled in a single read, and a pass is skipped when every key has the same byte
 * there.
 */
#include "textsort.h"

namespace textsort {

void sortByHead(std::vector<Key>& keys)
{
    const size_t n = keys.size();
    if (n < 2) return;
    std::vector<std::array<uint32_t, 256>> counts(8);
    for (const Key& k : keys)
        for (int d = 0; d < 8; ++d)
            ++counts[size_t(d)][(k.head >> (8 * d)) & 0xFF];
    std::vector<Key> other(n);
    for (int d = 0; d < 8; ++d) {
        std::array<uint32_t, 256>& count = counts[size_t(d)];
        const int shift = 8 * d;
        // When keys[0]'s byte accounts for all n keys, the pass would leave the order unchanged.
        if (count[(keys[0].head >> shift) & 0xFF] == n) continue; // one value: nothing moves
        uint32_t sum = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (const Key& k : keys)
            other[count[(k.head >> shift) & 0xFF]++] = k;
        keys.swap(other);
    }
}

} // namespace textsort
