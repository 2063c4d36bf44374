#pragma once

#include "check.h"

#include <QByteArray>

// An encoder's output: each byte of the input either as itself, when kept allows
// it, or as %XX in upper-case hex, when it does not; a standard decoder gives the
// input back.
template <typename Kept>
void checkPercentEncoded(const QByteArray& in, const QByteArray& out, Kept kept)
{
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < out.size(); ++bytes) {
        if (out[i] == '%') {
            FUZZ_CHECK(i + 2 < out.size() && hex(out[i + 1]) && hex(out[i + 2]));
            FUZZ_CHECK(!kept(QByteArray::fromHex(out.mid(i + 1, 2)).at(0)));
            i += 3;
        } else {
            FUZZ_CHECK(kept(out[i]));
            ++i;
        }
    }
    FUZZ_CHECK(bytes == in.size());
    FUZZ_CHECK(QByteArray::fromPercentEncoding(out) == in);
}
