// The web service's form encoding on arbitrary bytes.
#include "net/formencoding.h"
#include "percent.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    // Only ASCII letters, digits and !$'()*,-. may stay as they are. c != 0 is needed because
    // strchr would find the string's terminator for NUL.
    checkPercentEncoded(in, formEncode(in), [](char c) {
        return c != 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || std::strchr("!$'()*,-.", c) != nullptr);
    });
    return 0;
}
