// The share links' percent encoding on arbitrary text. The input is read as
// UTF-16, unpaired surrogates included: the encoder works on the text's UTF-8.
#include "percent.h"
#include "share/sharelinks.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    const QString out = share::PercentEncode(text);
    // Only ASCII can come out.
    for (const QChar c : out)
        FUZZ_CHECK(c.unicode() < 0x80);
    checkPercentEncoded(text.toUtf8(), out.toLatin1(), [](char c) {
        return c != 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || std::strchr("-./:_~", c) != nullptr);
    });
    return 0;
}
