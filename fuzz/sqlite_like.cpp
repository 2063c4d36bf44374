// The search index's LIKE rule against SQLite's own LIKE: for any pattern and
// text bytes, valid UTF-8 or not, with or without NUL, both give the same answer.
#include "check.h"
#include "lookup/sqlitelike.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>
#include <string>

namespace {

sqlite3_stmt* likeStatement()
{
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT ?1 LIKE ?2", -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
    return statement; // kept for the life of the process
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static sqlite3_stmt* const like = likeStatement();
    FuzzedDataProvider input(data, size);
    const std::string pattern = input.ConsumeRandomLengthString();
    const std::string text = input.ConsumeRemainingBytesAsString();

    sqlite3_reset(like);
    // Bound with their lengths: SQLite holds the bytes after a NUL too, and its
    // LIKE stops at the first one, as the rule says it does.
    sqlite3_bind_text(like, 1, text.data(), int(text.size()), SQLITE_STATIC);
    sqlite3_bind_text(like, 2, pattern.data(), int(pattern.size()), SQLITE_STATIC);
    // A pattern past SQLite's length limit is an error, not an answer.
    if (sqlite3_step(like) != SQLITE_ROW) return 0;
    const bool expected = sqlite3_column_int(like, 0) == 1;
    FUZZ_CHECK(sqlitelike::match(pattern.c_str(), text.c_str()) == expected);
    return 0;
}
