#include "editdistance.h"

#include <algorithm>

// Myers' bit-parallel algorithm in Hyyrö's form: one column of the distance
// table per text byte, the pattern's rows as bits of one word. Row 0 of the
// table reads j (Whole, Prefix) or 0 (Anywhere: a match may start anywhere).

EditDistance::EditDistance(std::string_view pattern)
{
    length = int(std::min(pattern.size(), maxPattern));
    for (int i = 0; i < length; ++i)
        peq[static_cast<unsigned char>(pattern[size_t(i)])] |= uint64_t(1) << i;
}

int EditDistance::to(std::string_view text, Align align, int limit) const
{
    const int m = length;
    if (m == 0) return align == Align::Whole ? std::min<int>(int(text.size()), limit + 1) : 0;
    const uint64_t high = uint64_t(1) << (m - 1);
    uint64_t pv = ~uint64_t(0), mv = 0;
    int score = m;
    int best = m; // against the empty start or run
    size_t j = 0;
    for (const char ch : text) {
        // Past m + limit bytes a start of the text is more than limit away.
        if (align == Align::Prefix && j >= size_t(m + limit)) break;
        ++j;
        const uint64_t eq = peq[static_cast<unsigned char>(ch)];
        const uint64_t xv = eq | mv;
        const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
        uint64_t ph = mv | ~(xh | pv);
        uint64_t mh = pv & xh;
        if (ph & high)
            ++score;
        else if (mh & high)
            --score;
        ph <<= 1;
        mh <<= 1;
        if (align != Align::Anywhere) ph |= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
        best = std::min(best, score);
    }
    const int result = align == Align::Whole ? score : best;
    return std::min(result, limit + 1);
}
