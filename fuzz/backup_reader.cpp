// The favourites backup reader on arbitrary bytes: every row it keeps is one the
// writer can write and read back unchanged, it never counts more statements than
// the file has lines, and what it reads does not depend on where the file's
// bytes fall in its buffer.
#include "check.h"
#include "data/favoritesbackup.h"

#include <numeric>

using favoritesbackup::Favorite;
using favoritesbackup::Parsed;

namespace {

qsizetype lineCount(const QByteArray& bytes)
{
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++breaks;
        } else if (bytes[i] == '\r') {
            ++breaks;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        }
    }
    return breaks + 1;
}

// Blank lines, which the reader passes over, in front of the text (after a byte
// order mark, which only counts at the very start): they move the text across
// the reader's second refill, after it has begun to drop what it has read.
QByteArray behindBlankLines(const QByteArray& text)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    const qsizetype keep = text.startsWith(bom) ? bom.size() : 0;
    const qsizetype blanks = qMax<qsizetype>(0, 2 * 64 * 1024 - text.size() / 2);
    return text.left(keep) + QByteArray(blanks, '\n') + text.mid(keep);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Parsed parsed = favoritesbackup::parse(bytes);

    FUZZ_CHECK(parsed.favorites.size() + parsed.skipped <= lineCount(bytes));
    for (const Favorite& f : parsed.favorites) {
        const Parsed again = favoritesbackup::parse(favoritesbackup::line(f));
        FUZZ_CHECK(again.skipped == 0);
        FUZZ_CHECK(again.favorites == QList<Favorite>{f});
    }

    // Reading 128 KiB of blank lines costs far more than the rest: one input in
    // 256, chosen by its bytes so that a finding reproduces.
    if (std::accumulate(data, data + size, 0u) % 256 == 0) {
        const Parsed moved = favoritesbackup::parse(behindBlankLines(bytes));
        FUZZ_CHECK(moved.favorites == parsed.favorites);
        FUZZ_CHECK(moved.skipped == parsed.skipped);
    }
    return 0;
}
