#pragma once

#include "signature/signature.h"

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <optional>

class QIODevice;

namespace signature {

// File offsets of what the Authenticode image digest leaves out.
struct PeLayout
{
    qint64 checkSumOffset = 0;      // the optional header's CheckSum, 4 bytes
    qint64 certDirectoryOffset = 0; // data directory entry 4, 8 bytes
    qint64 certTableOffset = 0;     // the certificate table runs from here to the end of file
    qint64 certTableSize = 0;
};

// Reads the PE headers of file, bounds-checked against its size, and requires the
// certificate table to be the last thing in the file. Fails with Unsigned for a
// program without a table, Malformed or Unreadable.
std::optional<SignatureVerdict> readPeLayout(QIODevice& file, PeLayout& layout);

// Reads the one WIN_CERTIFICATE of the table and gives its PKCS#7 DER, without the
// alignment padding. Fails with Malformed or Unreadable.
std::optional<SignatureVerdict> readCertificate(QIODevice& file, const PeLayout& layout,
                                                QByteArray& der);

// Feeds the bytes the image digest covers to hash, a piece at a time. False when the
// file could not be read.
bool readImageForDigest(QIODevice& file, const PeLayout& layout,
                        const std::function<void(const char* data, qint64 size)>& hash);

} // namespace signature
