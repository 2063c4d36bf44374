// Favourites written by the backup writer read back identical, whatever their
// characters: quotes, line breaks, NUL, U+FEFF, U+FFFD, any plane.
#include "check.h"
#include "data/favoritesbackup.h"
#include "sqlite/utf8text.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <numeric>

using favoritesbackup::Favorite;
using favoritesbackup::Parsed;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Valid UTF-8 decodes as itself; anything else gives U+FFFD, as a value read
    // from the database would never hold an unpaired surrogate.
    const auto text = [&] {
        const std::string bytes = input.ConsumeRandomLengthString(256);
        return utf8Text(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    };
    QList<Favorite> favorites;
    while (favorites.size() < 8 && input.remaining_bytes() > 0)
        favorites.append(Favorite{text(), text(), text()});

    QByteArray file;
    for (const Favorite& f : favorites)
        file += favoritesbackup::line(f);
    const Parsed parsed = favoritesbackup::parse(file);
    FUZZ_CHECK(parsed.skipped == 0);
    FUZZ_CHECK(parsed.favorites == favorites);

    // The same file behind blank lines, so that its rows cross the reader's second
    // refill after it has begun to drop what it has read. That costs far more than
    // the rest: one input in 256, chosen by its bytes so that a finding
    // reproduces.
    if (std::accumulate(data, data + size, 0u) % 256 != 0) return 0;
    const qsizetype blanks = qMax<qsizetype>(0, 2 * 64 * 1024 - file.size() / 2);
    const Parsed moved = favoritesbackup::parse(QByteArray(blanks, '\n') + file);
    FUZZ_CHECK(moved.skipped == 0);
    FUZZ_CHECK(moved.favorites == favorites);
    return 0;
}
