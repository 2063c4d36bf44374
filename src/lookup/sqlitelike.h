#pragma once

// SQLite's LIKE operator as the engine runs it without an ESCAPE clause:
// '%' matches any run of characters, '_' exactly one UTF-8 character, other
// characters match themselves with ASCII letters folded (and only those).
// Both texts end at their first NUL byte, as SQLite reads them.
namespace sqlitelike {
bool match(const char* pattern, const char* text);
// A byte with ASCII capitals made small, as LIKE compares them.
unsigned foldAscii(unsigned char byte);
} // namespace sqlitelike
