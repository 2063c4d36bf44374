#include "sqlitelike.h"

#include <cstdint>

namespace sqlitelike {

namespace {

using u8 = unsigned char;

enum class Outcome
{
    Match,
    NoMatch,
    NoWildcardMatch
};

// One character as SQLite decodes it: a lead byte of 0xC0 or more takes every
// continuation byte after it; overlong forms, surrogates and U+FFFE/U+FFFF
// read as U+FFFD. Any other byte is a character by itself.
inline uint32_t readChar(const u8*& z)
{
    uint32_t c = *z++;
    if (c < 0xC0) return c;
    c = c < 0xE0   ? c & 0x1F
        : c < 0xF0 ? c & 0x0F
        : c < 0xF8 ? c & 0x07
        : c < 0xFC ? c & 0x03
        : c < 0xFE ? c & 0x01
                   : 0;
    while ((*z & 0xC0) == 0x80)
        c = (c << 6) + (0x3F & *z++);
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
    return c;
}

inline uint32_t lower(uint32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

inline uint32_t upper(uint32_t c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// NoWildcardMatch says that no later start of the text can match either, so
// the callers stop trying (the engine's own shortcut, kept for its speed).
Outcome compare(const u8* pattern, const u8* text)
{
    uint32_t c;
    while ((c = readChar(pattern)) != 0) {
        if (c == '%') {
            // A run of '%' and '_' after it: each '_' takes one character.
            while ((c = readChar(pattern)) == '%' || c == '_') {
                if (c == '_' && readChar(text) == 0) return Outcome::NoWildcardMatch;
            }
            if (c == 0) return Outcome::Match;
            if (c < 0x80) {
                // Texts are short: a plain loop beats strcspn's set-up.
                const u8 a = u8(upper(c)), b = u8(lower(c));
                for (;;) {
                    while (*text && *text != a && *text != b)
                        ++text;
                    if (*text == 0) break;
                    ++text;
                    const Outcome o = compare(pattern, text);
                    if (o != Outcome::NoMatch) return o;
                }
            } else {
                uint32_t c2;
                while ((c2 = readChar(text)) != 0) {
                    if (c2 != c) continue;
                    const Outcome o = compare(pattern, text);
                    if (o != Outcome::NoMatch) return o;
                }
            }
            return Outcome::NoWildcardMatch;
        }
        const uint32_t c2 = readChar(text);
        if (c == c2) continue;
        if (c < 0x80 && c2 < 0x80 && lower(c) == lower(c2)) continue;
        if (c == '_' && c2 != 0) continue;
        return Outcome::NoMatch;
    }
    return *text == 0 ? Outcome::Match : Outcome::NoMatch;
}

} // namespace

unsigned foldAscii(unsigned char byte)
{
    return lower(byte);
}

bool match(const char* pattern, const char* text)
{
    return compare(reinterpret_cast<const u8*>(pattern), reinterpret_cast<const u8*>(text)) ==
           Outcome::Match;
}

} // namespace sqlitelike
