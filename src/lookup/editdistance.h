#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Edit distance (insertions, deletions, substitutions of one byte each) from
// a short pattern to a text, for the search's suggestions. Counted on bytes:
// folded Portuguese is ASCII, and a character beyond it then weighs as many
// edits as it has bytes.
class EditDistance
{
public:
    enum class Align
    {
        Whole,    // the pattern against the whole text
        Prefix,   // against the start of the text closest to it
        Anywhere, // against the run of the text closest to it
    };
    static constexpr size_t maxPattern = 64;

    // A pattern longer than maxPattern is cut there.
    explicit EditDistance(std::string_view pattern);

    // The distance; any value above limit may read as limit + 1.
    int to(std::string_view text, Align align, int limit) const;

private:
    std::array<uint64_t, 256> peq{};
    int length = 0;
};
