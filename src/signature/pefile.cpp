/*
 * Reads just enough of a PE file to check its Authenticode signature. readPeLayout walks the DOS,
 * COFF and optional headers to the certificate directory and records where the checksum, that
 * directory entry and the certificate table lie. readCertificate takes the single PKCS#7 blob out
 * of that table, and readImageForDigest streams every byte outside those three regions to a hash
 * callback. The first two return a verdict on failure and nullopt on success; the layout that
 * readPeLayout fills must be passed to the other two.
 */
#include "signature/pefile.h"

#include <QIODevice>
#include <QtEndian>

namespace signature {

namespace {

// A signature with its chain and time-stamps takes a few KB; the cap keeps a hostile
// size from being allocated.
constexpr qint64 maxCertificateTable = 1 << 20;

constexpr quint16 pe32Magic = 0x10b;
constexpr quint16 pe32PlusMagic = 0x20b;
constexpr quint16 winCertRevision2 = 0x0200;
constexpr quint16 winCertTypePkcsSignedData = 0x0002;

// Callers check sizes first: at plus 2 bytes (4 for u32) must lie inside bytes.
quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// size bytes at offset, or an empty array when the device gave fewer.
QByteArray readAt(QIODevice& file, qint64 offset, qint64 size)
{
    // A failed seek and a short read both give an empty array.
    if (!file.seek(offset)) return {};
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

qint64 alignTo8(qint64 n)
{
    // Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
    return (n + 7) & ~qint64(7);
}

// Total length of the DER SEQUENCE at the start of bytes, header included; 0 when
// the header is not a definite-length SEQUENCE.
qint64 derSequenceLength(const QByteArray& bytes)
{
    if (bytes.size() < 2 || quint8(bytes[0]) != 0x30) return 0;
    const quint8 first = quint8(bytes[1]);
    // Short form: one length byte below 0x80, so 30 05 gives a total of 7.
    if (first < 0x80) return 2 + first;
    const int count = first & 0x7f;
    // Long form: the low 7 bits count the length bytes, so 30 82 01 F4 gives 2 + 2 + 500 = 504; a
    // count of 0 (indefinite length) or more than 4 is refused.
    if (count == 0 || count > 4 || bytes.size() < 2 + count) return 0;
    qint64 length = 0;
    for (int i = 0; i < count; ++i)
        length = (length << 8) | quint8(bytes[2 + i]);
    return 2 + count + length;
}

} // namespace

std::optional<SignatureVerdict> readPeLayout(QIODevice& file, PeLayout& layout)
{
    const qint64 fileSize = file.size();
    const QByteArray dos = readAt(file, 0, 64);
    if (dos.isEmpty() || !dos.startsWith("MZ")) return SignatureVerdict::Malformed;

    // The DOS header holds the PE header's file offset at 0x3C.
    const qint64 peOffset = u32(dos, 0x3c);
    // The 4-byte PE signature and the 20-byte COFF header must fit in the file.
    if (peOffset + 24 > fileSize) return SignatureVerdict::Malformed;
    const QByteArray coff = readAt(file, peOffset, 24);
    if (coff.isEmpty()) return SignatureVerdict::Unreadable;
    if (!coff.startsWith(QByteArray("PE\0\0", 4))) return SignatureVerdict::Malformed;

    const qint64 optionalOffset = peOffset + 24;
    // SizeOfOptionalHeader is 16 bytes into the COFF header, 20 from the PE signature.
    const qint64 optionalSize = u16(coff, 20);
    if (optionalSize < 2 || optionalOffset + optionalSize > fileSize)
        return SignatureVerdict::Malformed;
    const QByteArray optional = readAt(file, optionalOffset, optionalSize);
    if (optional.isEmpty()) return SignatureVerdict::Unreadable;

    qint64 directories = 0;
    // The magic decides where the data directories start: at 96 in PE32 and at 112 in PE32+, with
    // their count in the 4 bytes before.
    switch (u16(optional, 0)) {
    case pe32Magic:
        directories = 96;
        break;
    case pe32PlusMagic:
        directories = 112;
        break;
    default:
        return SignatureVerdict::Malformed;
    }
    if (directories > optionalSize) return SignatureVerdict::Malformed;
    const quint32 directoryCount = u32(optional, directories - 4);
    // The certificate table is directory index 4, so four or fewer directories means there is no
    // signature.
    if (directoryCount <= 4) return SignatureVerdict::Unsigned;
    // Each directory entry is 8 bytes (offset, size), so index 4 starts 32 bytes in.
    const qint64 certDirectory = directories + 4 * 8;
    if (certDirectory + 8 > optionalSize) return SignatureVerdict::Malformed;

    // Unlike the other directories, this one holds a file offset, not an address.
    const qint64 tableOffset = u32(optional, certDirectory);
    const qint64 tableSize = u32(optional, certDirectory + 4);
    if (tableOffset == 0 && tableSize == 0) return SignatureVerdict::Unsigned;
    // The table must begin after the headers, be 8-aligned, hold at least one 8-byte entry header
    // and stay within the 1 MiB cap.
    if (tableOffset < optionalOffset + optionalSize || tableOffset % 8 != 0 || tableSize < 8 ||
        tableSize % 8 != 0 || tableSize > maxCertificateTable)
        return SignatureVerdict::Malformed;
    // Bytes after the table would run unchecked by the digest.
    if (tableOffset + tableSize != fileSize) return SignatureVerdict::Malformed;

    // CheckSum is 64 bytes into the optional header in both formats; these offsets are the regions
    // readImageForDigest leaves out.
    layout.checkSumOffset = optionalOffset + 64;
    layout.certDirectoryOffset = optionalOffset + certDirectory;
    layout.certTableOffset = tableOffset;
    layout.certTableSize = tableSize;
    return std::nullopt;
}

std::optional<SignatureVerdict> readCertificate(QIODevice& file, const PeLayout& layout,
                                                QByteArray& der)
{
    const QByteArray table = readAt(file, layout.certTableOffset, layout.certTableSize);
    if (table.isEmpty()) return SignatureVerdict::Unreadable;

    // Each entry starts with its length (header included), a revision and a type.
    const qint64 length = u32(table, 0);
    if (u16(table, 4) != winCertRevision2 || u16(table, 6) != winCertTypePkcsSignedData)
        return SignatureVerdict::Malformed;
    // One entry, and nothing but its alignment after it.
    if (length < 8 || alignTo8(length) != layout.certTableSize) return SignatureVerdict::Malformed;

    // The DER may be followed by padding inside length, so its real size comes from its own
    // header.
    const QByteArray content = table.mid(8, length - 8);
    const qint64 derLength = derSequenceLength(content);
    if (derLength == 0 || derLength > content.size() ||
        alignTo8(8 + derLength) != layout.certTableSize)
        return SignatureVerdict::Malformed;
    // Every byte after the DER up to the table's end must be zero.
    for (qsizetype i = 8 + derLength; i < table.size(); ++i) {
        if (table[i] != 0) return SignatureVerdict::Malformed;
    }
    der = content.left(derLength);
    return std::nullopt;
}

bool readImageForDigest(QIODevice& file, const PeLayout& layout,
                        const std::function<void(const char* data, qint64 size)>& hash)
{
    struct Range
    {
        qint64 from;
        qint64 to;
    };
    // The table is the file's tail, as readPeLayout requires, so stopping at its offset leaves it
    // out.
    const Range ranges[] = {
        {0, layout.checkSumOffset},
        {layout.checkSumOffset + 4, layout.certDirectoryOffset},
        {layout.certDirectoryOffset + 8, layout.certTableOffset},
    };
    // Reads in 64 KiB pieces so memory stays at one buffer; a read giving 0 or an error returns
    // false.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (const Range& range : ranges) {
        if (!file.seek(range.from)) return false;
        for (qint64 left = range.to - range.from; left > 0;) {
            const qint64 got = file.read(buffer.data(), qMin<qint64>(left, buffer.size()));
            if (got <= 0) return false;
            hash(buffer.constData(), got);
            left -= got;
        }
    }
    return true;
}

} // namespace signature
