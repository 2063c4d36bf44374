// The update manifest reader on arbitrary bytes: a document that is not
// well-formed XML reads as 0, and the file and in-memory readers agree. Time and
// memory are bounded by libFuzzer's -timeout and -rss_limit_mb.
#include "net/manifest.h"

#include "check.h"

#include <QTemporaryFile>
#include <QXmlStreamReader>

namespace {

bool wellFormed(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryFile file; // one file, rewritten for each input
    static const bool opened = file.open();
    FUZZ_CHECK(opened);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const int version = readManifestVersion(bytes);
    if (version != 0) FUZZ_CHECK(wellFormed(bytes));

    FUZZ_CHECK(file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size() && file.flush());
    FUZZ_CHECK(readManifestVersion(file.fileName()) == version);
    return 0;
}
