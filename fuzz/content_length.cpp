// The Content-Length header parser: a header line built from any number and any
// blanks reads back that number, and a line that reads as a length holds the
// header's name and a single colon.
#include "check.h"
#include "net/uhttpdownloader.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qint64 number = input.ConsumeIntegral<qint64>();
    const QString before = QString::fromUtf8(input.ConsumeRandomLengthString(64)).remove(u':');
    const QString blanks = QString(input.ConsumeIntegralInRange(0, 4), u' ');
    const QString trailing = QString(input.ConsumeIntegralInRange(0, 4), u'\t');
    const std::string rest = input.ConsumeRemainingBytesAsString();

    const QString header =
        before + QLatin1String("Content-Length:") + blanks + QString::number(number) + trailing;
    FUZZ_CHECK(THttpDownloader::ParseContentLength(header) == number);

    const QString line = QString::fromUtf8(rest);
    if (THttpDownloader::ParseContentLength(line) != -1) {
        FUZZ_CHECK(line.contains(QLatin1String("Content-Length:")));
        FUZZ_CHECK(line.count(u':') == 1);
    }
    return 0;
}
