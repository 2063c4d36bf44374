#pragma once

#include <cstdint>

// The posting lists of the search index keep the gaps between ascending item
// numbers in seven bits a byte, the high bit saying that more bytes follow, so
// that the lists of common keys take a byte an item.
namespace lookup::varint {

inline uint32_t size(uint32_t value)
{
    return value < (1u << 7)    ? 1
           : value < (1u << 14) ? 2
           : value < (1u << 21) ? 3
           : value < (1u << 28) ? 4
                                : 5;
}

// Writes value at out and returns the bytes written.
inline uint32_t write(uint8_t* out, uint32_t value)
{
    uint32_t n = 0;
    while (value >= 0x80) {
        out[n++] = uint8_t(value | 0x80);
        value >>= 7;
    }
    out[n++] = uint8_t(value);
    return n;
}

// Reads the value at p and moves p past it.
inline uint32_t read(const uint8_t*& p)
{
    uint32_t value = 0;
    int shift = 0;
    uint8_t b;
    do {
        b = *p++;
        value |= uint32_t(b & 0x7F) << shift;
        shift += 7;
    } while (b & 0x80);
    return value;
}

} // namespace lookup::varint
