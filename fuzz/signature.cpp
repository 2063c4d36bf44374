// The installer signature check on arbitrary files, seeded with the signed and
// damaged fixtures: it never crashes, and it accepts a file only when the file's
// code is that of a validly signed fixture.
#include "signature/signature.h"

#include "check.h"
#include "signature/pefile.h"

#include <QBuffer>
#include <QFile>
#include <QList>
#include <QTemporaryFile>

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(FIXTURES "/") + QLatin1String(name));
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// What the image digest covers, at the offsets of the signed file pe: all but
// the CheckSum, the certificate table's directory entry and the table itself.
// Authenticode leaves these out by design, and the table's unsigned fields (the
// list of digest algorithms, for one) may change without touching what was
// signed, so a file equal to a signed one here is rightly valid.
QByteArray signedPart(const QByteArray& bytes, const QByteArray& pe)
{
    QByteArray copy = pe;
    QBuffer buffer(&copy);
    signature::PeLayout layout;
    FUZZ_CHECK(buffer.open(QIODevice::ReadOnly) && !signature::readPeLayout(buffer, layout));
    if (bytes.size() < layout.certTableOffset) return {};
    return bytes.first(layout.checkSumOffset) +
           bytes.sliced(layout.checkSumOffset + 4,
                        layout.certDirectoryOffset - layout.checkSumOffset - 4) +
           bytes.sliced(layout.certDirectoryOffset + 8,
                        layout.certTableOffset - layout.certDirectoryOffset - 8);
}

bool hasSignedCode(const QByteArray& bytes)
{
    static const QList<QByteArray> signedFixtures = {
        fixture("good.exe"), fixture("good-sha512.exe"), fixture("good-pe32.exe")};
    for (const QByteArray& good : signedFixtures) {
        if (signedPart(bytes, good) == signedPart(good, good)) return true;
    }
    return false;
}

SignatureVerdict verdict(const QString& fileName)
{
    return verifyInstallerSignature(fileName, QStringLiteral("Obravix"),
                                    QStringLiteral(FIXTURES "/test-ca.pem"))
        .verdict;
}

} // namespace

// The property means something only while the signed fixtures are valid.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* name : {"good.exe", "good-sha512.exe", "good-pe32.exe"})
        FUZZ_CHECK(verdict(QStringLiteral(FIXTURES "/") + QLatin1String(name)) ==
                   SignatureVerdict::Valid);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryFile file; // one file, rewritten for each input
    static const bool opened = file.open();
    FUZZ_CHECK(opened);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    FUZZ_CHECK(file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size() && file.flush());
    if (verdict(file.fileName()) == SignatureVerdict::Valid) FUZZ_CHECK(hasSignedCode(bytes));
    return 0;
}
