#include "signature/signature.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

Q_DECLARE_METATYPE(SignatureVerdict)

char* toString(SignatureVerdict verdict)
{
    static const char* const names[] = {
        "Valid",          "Unsigned",       "Malformed",  "DigestMismatch",
        "BadSignature",   "WeakAlgorithm",  "Untrusted",  "Expired",
        "NotCodeSigning", "WrongPublisher", "Unreadable",
    };
    return qstrdup(names[int(verdict)]);
}

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(FIXTURES "/") + name;
}

QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void setU32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// The certificate table's entry in the data directories; the fixtures are PE32+.
qsizetype certDirectory(const QByteArray& pe)
{
    return u32(pe, 0x3c) + 24 + 144;
}

qsizetype certTable(const QByteArray& pe)
{
    return u32(pe, certDirectory(pe));
}

} // namespace

class TestSignature : public QObject
{
    Q_OBJECT

    QTemporaryDir scratch;

    // A fixture changed by the test itself, written to a file of its own.
    QString derived(const QString& name, const QByteArray& bytes)
    {
        const QString path = scratch.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void verdicts_data();
    void verdicts();
    void systemRootsAreTrusted();
};

void TestSignature::verdicts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("publisher");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<SignatureVerdict>("verdict");
    QTest::addColumn<QString>("signer");

    using V = SignatureVerdict;
    const QString obravix = QStringLiteral("Obravix");
    const QString ca = fixture(QStringLiteral("test-ca.pem"));
    const auto row = [&](const char* name, const QString& file, const QString& publisher,
                         const QString& caFile, V verdict, const QString& signer) {
        QTest::newRow(name) << file << publisher << caFile << verdict << signer;
    };
    const auto signedFile = [&](const char* file, V verdict, const QString& signer) {
        row(file, fixture(QLatin1String(file)), obravix, ca, verdict, signer);
    };

    signedFile("good.exe", V::Valid, obravix);
    signedFile("good-sha512.exe", V::Valid, obravix);
    signedFile("good-pe32.exe", V::Valid, obravix);
    // Signed again by the fixtures' own tool, as the weak signatures below are.
    signedFile("resigned.exe", V::Valid, obravix);
    signedFile("unsigned.exe", V::Unsigned, {});
    signedFile("wrong-publisher.exe", V::WrongPublisher, QStringLiteral("Outro Editor"));
    signedFile("no-codesigning.exe", V::NotCodeSigning, obravix);
    signedFile("foreign-ca.exe", V::Untrusted, obravix);
    signedFile("tampered-code.exe", V::DigestMismatch, obravix);
    signedFile("forged-digest.exe", V::BadSignature, obravix);
    signedFile("tampered-signature.exe", V::BadSignature, obravix);
    signedFile("appended.exe", V::Malformed, {});

    // MD5 and SHA-1, for the file digest, the signature's digest, the name of the
    // signature algorithm or the publisher certificate's own signature.
    signedFile("sha1.exe", V::WeakAlgorithm, obravix);
    signedFile("md5.exe", V::WeakAlgorithm, obravix);
    signedFile("md5-signature.exe", V::WeakAlgorithm, obravix);
    signedFile("sha1-signature.exe", V::WeakAlgorithm, obravix);
    signedFile("md5-signature-name.exe", V::WeakAlgorithm, obravix);
    signedFile("sha1-issued.exe", V::WeakAlgorithm, obravix);

    // A certificate that expired at the end of 2021, under a root of 2020, judged at the
    // time a trusted authority stamped the signature, or now without a stamp that holds.
    const QString pastCa = fixture(QStringLiteral("past-ca.pem"));
    const auto expired = [&](const char* file, V verdict) {
        row(file, fixture(QLatin1String(file)), obravix, pastCa, verdict, obravix);
    };
    expired("expired.exe", V::Expired);
    expired("expired-stamped.exe", V::Valid);
    expired("expired-stamped-late.exe", V::Expired);  // stamped after the expiry
    expired("expired-foreign-tsa.exe", V::Expired);   // by an authority nobody trusts
    expired("expired-not-tsa.exe", V::Expired);       // by a certificate not for stamps
    expired("expired-wrong-imprint.exe", V::Expired); // over another signature
    expired("expired-sha1-stamp.exe", V::Expired);    // signed with SHA-1
    row("stamped, authority unknown", fixture(QStringLiteral("expired-stamped.exe")), obravix, ca,
        V::Untrusted, obravix);
    // A current certificate: the stamp does not change the verdict, with or without
    // the authority's root.
    {
        const QString bothCas = scratch.filePath(QStringLiteral("both.pem"));
        QFile both(bothCas);
        if (!both.open(QIODevice::WriteOnly) ||
            both.write(fixtureBytes(QStringLiteral("test-ca.pem")) +
                       fixtureBytes(QStringLiteral("past-ca.pem"))) < 0)
            qFatal("cannot write %s", qPrintable(bothCas));
        row("stamped now", fixture(QStringLiteral("stamped.exe")), obravix, bothCas, V::Valid,
            obravix);
        row("stamped now, authority unknown", fixture(QStringLiteral("stamped.exe")), obravix, ca,
            V::Valid, obravix);
    }

    const QString good = fixture(QStringLiteral("good.exe"));
    row("without the test CA", good, obravix, {}, V::Untrusted, obravix);
    row("CA file missing", good, obravix, scratch.filePath(QStringLiteral("none.pem")),
        V::Untrusted, obravix);
    row("another publisher", good, QStringLiteral("Outro"), ca, V::WrongPublisher, obravix);
    row("publisher in other case", good, QStringLiteral("obravix"), ca, V::WrongPublisher, obravix);
    row("no publisher", good, {}, ca, V::WrongPublisher, obravix);
    row("missing file", scratch.filePath(QStringLiteral("none.exe")), obravix, ca, V::Unreadable,
        {});

    const auto damaged = [&](const char* name, const QByteArray& bytes, V verdict) {
        row(name, derived(QLatin1String(name), bytes), obravix, ca, verdict, {});
    };
    const QByteArray goodBytes = fixtureBytes(QStringLiteral("good.exe"));
    damaged("empty", {}, V::Malformed);
    damaged("not a program", "Isto não é um programa.\n", V::Malformed);
    damaged("truncated", goodBytes.first(goodBytes.size() - 100), V::Malformed);
    damaged("header only", goodBytes.first(0x100), V::Malformed);
    {
        QByteArray outside = goodBytes;
        setU32(outside, certDirectory(outside), 0x7ffffff8);
        damaged("table outside the file", outside, V::Malformed);
    }
    {
        // One entry, with more zeros after its DER than alignment needs.
        QByteArray padded = goodBytes + QByteArray(8, '\0');
        const qsizetype table = certTable(padded);
        setU32(padded, certDirectory(padded) + 4, padded.size() - table);
        setU32(padded, table, padded.size() - table);
        damaged("padding past the alignment", padded, V::Malformed);
    }
    {
        QByteArray longer = goodBytes;
        const qsizetype table = certTable(longer);
        setU32(longer, table, u32(longer, table) + 8);
        damaged("entry longer than the table", longer, V::Malformed);
    }
    {
        const qsizetype table = certTable(goodBytes);
        QByteArray twice = goodBytes + goodBytes.sliced(table);
        setU32(twice, certDirectory(twice) + 4, twice.size() - table);
        damaged("two certificates", twice, V::Malformed);
    }
    {
        QByteArray shifted = goodBytes;
        const qsizetype table = certTable(shifted);
        shifted.insert(table, 4, '\0');
        setU32(shifted, certDirectory(shifted), quint32(table + 4));
        damaged("table not aligned", shifted, V::Malformed);
    }
    {
        QByteArray revision = goodBytes;
        revision[certTable(revision) + 5] = 0x01;
        damaged("other WIN_CERTIFICATE revision", revision, V::Malformed);
    }

    // good-sha512.exe carries alignment padding, counted in the entry's length.
    const QByteArray paddedBytes = fixtureBytes(QStringLiteral("good-sha512.exe"));
    {
        QByteArray dirty = paddedBytes;
        dirty.back() = 0x01;
        damaged("padding not zero", dirty, V::Malformed);
    }
    {
        // Signers may also leave the padding out of the length.
        QByteArray unpadded = paddedBytes;
        const qsizetype table = certTable(unpadded);
        // The DER is a SEQUENCE with a two-byte length.
        const qsizetype der = 4 + qFromBigEndian<quint16>(unpadded.constData() + table + 10);
        setU32(unpadded, table, quint32(8 + der));
        row("padding outside the length", derived(QStringLiteral("unpadded.exe"), unpadded),
            obravix, ca, V::Valid, obravix);
    }
}

void TestSignature::verdicts()
{
    QFETCH(QString, file);
    QFETCH(QString, publisher);
    QFETCH(QString, caFile);
    QFETCH(SignatureVerdict, verdict);
    QFETCH(QString, signer);

    const SignatureResult result = verifyInstallerSignature(file, publisher, caFile);
    QCOMPARE(result.verdict, verdict);
    QCOMPARE(result.signer, signer);
    QVERIFY(!result.message.isEmpty());
}

void TestSignature::systemRootsAreTrusted()
{
    // OpenSSL's default store reads this variable; here it holds only the test CA.
    qputenv("SSL_CERT_FILE", QFile::encodeName(fixture(QStringLiteral("test-ca.pem"))));
    const SignatureResult result =
        verifyInstallerSignature(fixture(QStringLiteral("good.exe")), QStringLiteral("Obravix"));
    qunsetenv("SSL_CERT_FILE");
    QCOMPARE(result.verdict, SignatureVerdict::Valid);
}

QTEST_GUILESS_MAIN(TestSignature)
#include "test_signature.moc"
